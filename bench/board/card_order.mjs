// PUT /card/order latencies: cards of the second column are moved one by one into the middle of
// the first (a 5,000-card column): one move after another into the very middle (the same gap is
// split again and again, so the column is now and then respaced), then at places spread around
// the middle, then from 10 clients at once.
const [base, token, environmentId, moveCount] = process.argv.slice(2);
const moves = Number(moveCount);
const headers = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
const json = async (path) => {
  const r = await fetch(base + path, { headers });
  if (!r.ok) throw new Error(`${path}: ${r.status}`);
  return r.json();
};
const { pipelines } = await json(`/api/pipeline/${environmentId}`);
const [target, source] = pipelines;
let length = target.total_cards;
// Placements of the source column, read page by page.
const pivots = [];
for (let cursor = null; pivots.length < 3 * moves; ) {
  const page = await json(
    `/api/pipeline/cards/${source.id}?per_page=100` + (cursor ? `&after=${cursor}` : ''),
  );
  pivots.push(...page.card_pivot.data.map((item) => item.card_pivot_id));
  cursor = page.next_cursor;
  if (!cursor) break;
}
const move = async (pivot, spread = 0) => {
  const started = performance.now();
  const r = await fetch(base + '/api/card/order', {
    method: 'PUT',
    headers,
    body: JSON.stringify({
      pipeline_id: target.id,
      to_position: Math.floor(length / 2 + (Math.random() - 0.5) * spread),
      card_pivots_id: pivot,
    }),
  });
  await r.arrayBuffer();
  if (!r.ok) throw new Error(`move: ${r.status}`);
  length += 1;
  return performance.now() - started;
};
const report = (label, times) => {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(2);
  console.log(
    `${label.padEnd(52)} n=${sorted.length}   p50 ${at(0.5)}ms   p99 ${at(0.99)}ms   max ${at(1)}ms`,
  );
};
const serial = [];
for (const pivot of pivots.slice(0, moves)) serial.push(await move(pivot));
report(`one at a time, the very middle (column of ${target.total_cards}+)`, serial);
const spread = [];
for (const pivot of pivots.slice(moves, 2 * moves)) spread.push(await move(pivot, 2000));
report('one at a time, within 1,000 of the middle', spread);
const concurrent = [];
const queue = pivots.slice(2 * moves, 3 * moves);
await Promise.all(
  Array.from({ length: 10 }, async () => {
    while (queue.length) concurrent.push(await move(queue.shift(), 2000));
  }),
);
report('10 clients at once', concurrent);
