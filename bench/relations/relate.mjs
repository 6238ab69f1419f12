// Gives the bench board a relation field and fills it on every card of each column's first page,
// pointing at cards of a private environment "Bench alvos", and adds a member of the board who
// may not read that environment. Prints: the owner's token, the member's token, the board's id
// and its first column's id.
const [base, name] = process.argv.slice(2);
const call = async (path, { token, method = 'GET', body } = {}) => {
  const r = await fetch(base + path, {
    method,
    headers: {
      'Content-Type': 'application/json',
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${await r.text()}`);
  return r.json();
};
const signIn = (email) =>
  call('/api/auth', { method: 'POST', body: { email, password: 'vorn-demo-2026', lang: 'pt-BR' } });

const owner = await signIn('demo@vorn.local');
const token = owner.token;
const { enterprises } = await call(`/api/enterprise/user?user_id=${owner.user.id}`, { token });
const enterprise = enterprises[0];
const { environments } = await call(`/api/environment/user?enterprise_id=${enterprise.id}`, {
  token,
});
const board = environments.find((e) => e.name === name);
const targets = (
  await call('/api/environment', {
    token,
    method: 'POST',
    body: { name: 'Bench alvos', enterprise_id: enterprise.id, permission: 'private' },
  })
).environment;
const { pipelines: targetColumns } = await call(`/api/pipeline/${targets.id}`, { token });
const targetColumn =
  targetColumns[0] ??
  (
    await call('/api/pipeline', {
      token,
      method: 'POST',
      body: { name: 'A', environment_id: targets.id, color: '#3b82f6', hide: 0 },
    })
  ).pipeline;
const targetCards = [];
for (let i = 0; i < 20; i += 1) {
  const made = await call('/api/card', {
    token,
    method: 'POST',
    body: { title: `Alvo ${i + 1}`, environment_id: targets.id, pipeline_id: targetColumn.id },
  });
  targetCards.push(made.card_id);
}
const { input } = await call('/api/environment/input', {
  token,
  method: 'POST',
  body: {
    name: 'Relacionada',
    type: 'relation',
    environment_id: board.id,
    enterprise_id: enterprise.id,
    relation_environment_id: targets.id,
  },
});
const { pipelines } = await call(`/api/pipeline/${board.id}`, { token });
let n = 0;
for (const column of pipelines) {
  const page = await call(`/api/pipeline/cards/${column.id}`, { token });
  for (const item of page.card_pivot.data) {
    await call('/api/inputs/add-content', {
      token,
      method: 'PUT',
      body: {
        card_id: item.card_id,
        input_card_id: input.id,
        content: 'null',
        content_id: 0,
        relation_card_id: targetCards[n % targetCards.length],
        relation_environment_id: targets.id,
      },
    });
    n += 1;
  }
}
// The demo's member, added to the board but not to "Bench alvos".
const member = await signIn('membro@vorn.local');
await call('/api/permission-environment', {
  token,
  method: 'POST',
  body: { environment_id: board.id, user_id: member.user.id, permission: 'edit' },
});
console.log(token, member.token, board.id, pipelines[0].id);
