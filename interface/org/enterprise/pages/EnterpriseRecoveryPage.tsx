export default function EnterpriseRecoveryPage() {
  return <main>EnterpriseRecoveryPage</main>;
}
