// Full-window wait screen: the logo pulsing on the brand colour, or a short text once the
// destination is known.
export function LoadingScreen({ text }: { text?: string }) {
  return (
    <div className="loading-screen" role="status" aria-live="polite" aria-busy="true">
      {text ? (
        <p className="loading-text">{text}</p>
      ) : (
        <img className="loading-logo" src="/logo.svg" alt="Vorn" />
      )}
    </div>
  );
}
