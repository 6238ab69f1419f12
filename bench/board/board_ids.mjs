// Signs in as the demo owner and prints: token, the bench board's id, its first column's id and
// the cursor after that column's first page.
const [base, name] = process.argv.slice(2);
const json = async (path, init = {}) => {
  const r = await fetch(base + path, init);
  if (!r.ok) throw new Error(`${path}: ${r.status}`);
  return r.json();
};
const auth = await json('/api/auth', {
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify({ email: 'demo@vorn.local', password: 'vorn-demo-2026', lang: 'pt-BR' }),
});
const headers = { Authorization: `Bearer ${auth.token}` };
const { enterprises } = await json(`/api/enterprise/user?user_id=${auth.user.id}`, { headers });
const { environments } = await json(`/api/environment/user?enterprise_id=${enterprises[0].id}`, {
  headers,
});
const environment = environments.find((e) => e.name === name);
const { pipelines } = await json(`/api/pipeline/${environment.id}`, { headers });
const first = await json(`/api/pipeline/cards/${pipelines[0].id}`, { headers });
console.log(auth.token, environment.id, pipelines[0].id, encodeURIComponent(first.next_cursor));
