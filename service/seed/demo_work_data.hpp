/*
 * Holds the demo content as compile-time tables, so that changing what the demo shows mostly means
 * editing data. Each EnvironmentSpec carries the columns, labels, grants and title words of one
 * environment, and the seeding code walks it in that shape. The arrays have fixed sizes, so
 * shorter lists are padded with empty names or roles that the seeding skips. Links between tables
 * go by name: an environment finds its folder through the folder's name. Some list sizes are
 * repeated as plain numbers in the seeding code and must change together with it.
 */
#pragma once
// The demo organisation's work set-up, as data: folders, environments with their columns, labels
// and members, and the words the demo cards are made of. seed/demo_work.cpp turns it into rows.
#include <array>
#include <string_view>

namespace vorn::seed::demo_data {

// Who holds a right in an environment: the owner of the organisation, its manager, its member.
enum class Who { kOwner, kManager, kMember };

// A non-empty role also puts the person in the group from which card creators, responsible people
// and comment authors are drawn. It must be a name that store::parse_environment_role accepts, or
// no membership is set.
struct Grant {
  Who who;
  std::string_view role;  // EnvironmentRole name
};

// Position matters: cards in the first column count as waiting and those in the last named one as
// done.
struct Column {
  std::string_view name;
  std::string_view color;
  std::string_view emoji;  // empty: none
};

// An entry with an empty name is padding and creates no label.
struct LabelSpec {
  std::string_view name;
  std::string_view color;
};

// The tables below fill this by position, so a field that is moved or inserted here must be moved
// or inserted in each of them too.
struct EnvironmentSpec {
  std::string_view name;
  std::string_view emoji;
  std::string_view color;
  // Must equal the name of an entry in kFolders, accents included; otherwise the lookup throws.
  std::string_view folder;  // empty: at the root
  std::string_view permission;
  bool only_member;
  // Marks the environment as a favourite of the organisation's owner, not of the other members.
  bool owner_favorite;
  // Top-level cards only; subtasks and checklist items come on top. Above 80 the titles start to
  // repeat.
  int cards;
  // At least one entry needs a name, because cards are dealt out modulo the number of named
  // columns.
  std::array<Column, 5> columns;  // entries with an empty name are left out
  std::array<LabelSpec, 4> labels;
  std::array<Grant, 3> grants;  // the creator (the owner) holds "owner"; empty roles are padding
  // Fill all eight verbs and all ten objects: titles index them modulo 8 and 10 without checking
  // for blanks, so a missing word would leave half a title.
  std::array<std::string_view, 8> verbs;
  std::array<std::string_view, 10> objects;
};

// The name doubles as the key by which environments refer to the folder, so it has to be unique.
struct FolderSpec {
  std::string_view name;
  std::string_view emoji;
};

// Renaming a folder here means changing the `folder` text of its environments as well.
inline constexpr std::array<FolderSpec, 2> kFolders = {{
    {"Operações", "🗂️"},
    {"Marketing", "📣"},
}};

// The name "Produto" is also looked up by seed_demo_notifications, which writes nothing if it is
// missing or yields fewer than five cards. Its 55 cards over five columns make 11 per column.
inline constexpr std::array<EnvironmentSpec, 4> kEnvironments = {{
    {"Produto",
     "🚀",
     "#3b82f6",
     "Operações",
     "public",
     false,
     true,
     55,
     {{{"Backlog", "#64748b", ""},
       {"A fazer", "#3b82f6", ""},
       {"Em andamento", "#f59e0b", "🔥"},
       {"Em revisão", "#8b5cf6", ""},
       {"Concluído", "#22c55e", "✅"}}},
     {{{"Bug", "#ef4444"},
       {"Melhoria", "#3b82f6"},
       {"Design", "#ec4899"},
       {"Back-end", "#14b8a6"}}},
     {{{Who::kManager, "complete_access"}, {Who::kMember, "edit"}, {Who::kOwner, ""}}},
     {"Corrigir", "Implementar", "Revisar", "Documentar", "Testar", "Refatorar", "Desenhar",
      "Medir"},
     {"login com Google", "exportação de relatórios", "tela de cadastro", "notificações por e-mail",
      "filtro de tarefas", "página de preços", "integração com o calendário", "modo escuro",
      "upload de anexos", "busca global"}},
    {"Suporte ao Cliente",
     "🎧",
     "#f97316",
     "Operações",
     "public",
     true,
     false,
     40,
     {{{"Novos chamados", "#ef4444", "📥"},
       {"Em atendimento", "#f59e0b", ""},
       {"Aguardando cliente", "#06b6d4", ""},
       {"Resolvidos", "#22c55e", ""},
       {"", "", ""}}},
     {{{"Cliente VIP", "#eab308"}, {"Financeiro", "#10b981"}, {"Técnico", "#6366f1"}, {"", ""}}},
     {{{Who::kMember, "comment"}, {Who::kOwner, ""}, {Who::kOwner, ""}}},
     {"Responder", "Investigar", "Reembolsar", "Acompanhar", "Escalar", "Orientar", "Reabrir",
      "Encerrar"},
     {"chamado da Padaria Sol", "erro na fatura de março", "acesso bloqueado da Ana",
      "dúvida sobre o plano anual", "lentidão no painel", "pedido de nova senha",
      "cobrança em duplicidade", "importação de planilha", "integração com o ERP",
      "pedido de cancelamento"}},
    {"Campanhas",
     "",
     "#ec4899",
     "Marketing",
     "public",
     false,
     false,
     35,
     {{{"Ideias", "#a855f7", "💡"},
       {"Planejamento", "#3b82f6", ""},
       {"Produção", "#f97316", ""},
       {"Publicado", "#22c55e", ""},
       {"", "", ""}}},
     {{{"Redes sociais", "#ec4899"}, {"E-mail", "#3b82f6"}, {"Evento", "#f59e0b"}, {"", ""}}},
     {{{Who::kManager, "edit"}, {Who::kOwner, ""}, {Who::kOwner, ""}}},
     {"Planejar", "Escrever", "Gravar", "Publicar", "Aprovar", "Agendar", "Analisar", "Divulgar"},
     {"post de lançamento", "newsletter de maio", "vídeo tutorial", "webinar com clientes",
      "campanha de Black Friday", "estudo de caso", "anúncio no LinkedIn",
      "e-book de produtividade", "convite para o evento", "pesquisa de satisfação"}},
    {"Diretoria",
     "🔒",
     "#0f172a",
     "",
     "private",
     false,
     false,
     20,
     {{{"Pauta", "#64748b", ""},
       {"Em discussão", "#eab308", ""},
       {"Decidido", "#10b981", ""},
       {"", "", ""},
       {"", "", ""}}},
     {{{"Orçamento", "#10b981"}, {"Pessoas", "#8b5cf6"}, {"", ""}, {"", ""}}},
     {{{Who::kManager, "complete_access"}, {Who::kOwner, ""}, {Who::kOwner, ""}}},
     {"Aprovar", "Revisar", "Definir", "Negociar", "Contratar", "Avaliar", "Renovar", "Apresentar"},
     {"orçamento do trimestre", "metas do semestre", "contrato do escritório",
      "plano de contratação", "política de férias", "fornecedor de nuvem", "bônus da equipe",
      "parceria com a agência", "resultado do mês", "reajuste de preços"}},
}};

// The one environment of the second demo organisation, "Agência Aurora" (see seed/demo.cpp).
inline constexpr EnvironmentSpec kSecondOrganisationEnvironment = {
    "Clientes",
    "🤝",
    "#0d9488",
    "",
    "public",
    false,
    false,
    12,
    {{{"Prospecção", "#64748b", ""},
      {"Proposta enviada", "#f59e0b", "✉️"},
      {"Fechado", "#22c55e", "🎉"},
      {"", "", ""},
      {"", "", ""}}},
    {{{"Prioritário", "#ef4444"}, {"Renovação", "#3b82f6"}, {"", ""}, {"", ""}}},
    {{{Who::kMember, "edit"}, {Who::kOwner, ""}, {Who::kOwner, ""}}},
    {"Ligar para", "Enviar proposta a", "Visitar", "Renovar contrato com", "Apresentar a",
     "Negociar com", "Agradecer a", "Cobrar"},
    {"Padaria Sol", "Clínica Vida", "Loja Verde", "Hotel Mar Azul", "Escola Aprender",
     "Oficina Rápida", "Café Central", "Studio Foco", "Mercado Bom Preço", "Academia Ritmo"}};

// Picked with a roll of six sides, so the roll in seed_cards has to follow this size.
inline constexpr std::array<std::string_view, 6> kSubtasks = {
    "Levantar requisitos", "Preparar rascunho",     "Validar com a equipe",
    "Ajustar detalhes",    "Publicar versão final", "Registrar aprendizados"};

// The index wraps by the array's own size, so entries can be added freely; with fewer than three,
// a card would get the same item twice.
inline constexpr std::array<std::string_view, 5> kChecklist = {
    "Conferir dados", "Anexar evidências", "Avisar o cliente", "Atualizar a planilha",
    "Marcar reunião"};

// Also picked with a six-sided roll that has to follow this size.
inline constexpr std::array<std::string_view, 6> kComments = {
    "Comecei a olhar isso hoje, volto com novidades amanhã.",
    "Pode revisar quando tiver um tempo?",
    "Falei com o cliente e ele confirmou o prazo.",
    "Deixei um rascunho na pasta compartilhada.",
    "Precisamos alinhar isso na reunião de segunda.",
    "Feito! Só falta a aprovação final.",
};

// Indexed by rolls 0 to 3 of a five-sided die; the fifth result leaves the card without a
// priority.
inline constexpr std::array<std::string_view, 4> kPriorities = {"Urgente", "Alta", "Média",
                                                                "Baixa"};

}  // namespace vorn::seed::demo_data
