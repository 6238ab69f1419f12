// Bodies of PUT /card/order for the open-loop moves, one a line: the cards of the third column
// moved to places spread within 1,000 of the middle of the first (a 5,000-card column).
const [base, token, environmentId, count] = process.argv.slice(2);
const headers = { Authorization: `Bearer ${token}` };
const json = async (path) => {
  const r = await fetch(base + path, { headers });
  if (!r.ok) throw new Error(`${path}: ${r.status}`);
  return r.json();
};
const { pipelines } = await json(`/api/pipeline/${environmentId}`);
const [target, , source] = pipelines;
const pivots = [];
for (let cursor = null; pivots.length < Number(count); ) {
  const page = await json(
    `/api/pipeline/cards/${source.id}?per_page=100` + (cursor ? `&after=${cursor}` : ''),
  );
  pivots.push(...page.card_pivot.data.map((item) => item.card_pivot_id));
  cursor = page.next_cursor;
  if (!cursor) break;
}
const middle = Math.floor(target.total_cards / 2);
for (const pivot of pivots) {
  const position = middle + Math.floor((Math.random() - 0.5) * 2000);
  console.log(JSON.stringify({ pipeline_id: target.id, to_position: position, card_pivots_id: pivot }));
}
