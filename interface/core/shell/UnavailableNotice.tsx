// The notice for a link the user may not open or that does not work; its button leads back.
import "./notice.css";
export function UnavailableNotice({ onBack, testId }: { onBack: () => void; testId: string }) {
  return (
    <div className="notice-dialog" data-testid={testId}>
      <h2>Esta página não está disponível</h2>
      <p>Você não tem acesso a este link ou ele não funciona.</p>
      <button type="button" className="button wide" onClick={onBack}>
        Voltar
      </button>
    </div>
  );
}
