#pragma once
// The demo organisation's conversations, as data: channels and messages (with replies,
// reactions and one file) in a direct conversation, two channels and an environment's
// conversation. seed/demo_chat.cpp turns it into rows.
#include <array>
#include <string_view>

#include "seed/demo_work_data.hpp"

namespace vorn::seed::demo_chat_data {

using demo_data::Who;

// Where a message goes: the owner's direct conversation with the member, a channel by its
// position in kChannels, or the environment named kEnvironment.
enum class Where { kDirect, kGeneral, kLeadership, kEnvironment };

struct ChannelSpec {
  Where where;
  std::string_view name;
  std::string_view description;
  std::string_view visibility;
  std::string_view color;
};

inline constexpr std::array<ChannelSpec, 2> kChannels = {{
    {Where::kGeneral, "geral", "Avisos e conversas de toda a equipe", "public", "#3b82f6"},
    {Where::kLeadership, "liderança", "Planejamento e decisões da gestão", "private", "#8b5cf6"},
}};

// The environment whose conversation gets messages.
inline constexpr std::string_view kEnvironment = "Produto";

struct Reaction {
  Who who;
  std::string_view emoji;
};

struct MessageSpec {
  Where where;
  Who who;
  int minutes_ago;
  std::string_view text;
  int reply_to = -1;                    // index of an earlier message in kMessages
  std::string_view file_name{};         // empty: no file
  std::array<Reaction, 3> reactions{};  // entries with an empty emoji are padding
};

// Oldest first. Everything is read except the last two messages of the direct conversation and
// the last one in "geral", which the owner has not read yet.
inline constexpr std::array<MessageSpec, 14> kMessages = {{
    {Where::kGeneral, Who::kOwner, 60 * 26,
     "Bom dia, pessoal! Lembrando que a reunião geral é hoje às 10h."},
    {Where::kGeneral,
     Who::kManager,
     60 * 26 - 4,
     "Bom dia! Vou levar os números do trimestre.",
     -1,
     "",
     {{{Who::kOwner, "👍"}, {Who::kMember, "👍"}}}},
    {Where::kGeneral, Who::kMember, 60 * 25, "Segue a pauta que combinamos.", -1,
     "pauta-reuniao.txt"},
    {Where::kGeneral,
     Who::kOwner,
     60 * 3,
     "Obrigado a todos pela reunião de hoje, foi muito produtiva!",
     -1,
     "",
     {{{Who::kManager, "❤️"}, {Who::kMember, "🎉"}}}},
    {Where::kGeneral, Who::kManager, 42,
     "@todos o novo quadro de metas já está no ambiente Produto."},
    {Where::kLeadership, Who::kOwner, 60 * 5,
     "Gabriela, precisamos fechar o orçamento de marketing até sexta."},
    {Where::kLeadership, Who::kManager, 60 * 5 - 12, "Combinado. Mando a proposta amanhã cedo.", 5},
    {Where::kEnvironment, Who::kMember, 60 * 20,
     "Subi o protótipo da tela de cadastro para revisão."},
    {Where::kEnvironment,
     Who::kManager,
     60 * 19,
     "Ficou ótimo! Só ajustaria o texto do botão principal.",
     7,
     "",
     {{{Who::kMember, "🙏"}}}},
    {Where::kEnvironment, Who::kOwner, 60 * 2, "Podemos liberar para os testes na quinta?"},
    {Where::kDirect, Who::kOwner, 60 * 8, "Oi Marcos, tudo certo com a integração do formulário?"},
    {Where::kDirect,
     Who::kMember,
     60 * 8 - 6,
     "Quase! Falta só validar os campos obrigatórios.",
     10,
     "",
     {{{Who::kOwner, "👍"}}}},
    {Where::kDirect, Who::kMember, 25,
     "Pronto, terminei a validação. Pode dar uma olhada quando puder?"},
    {Where::kDirect, Who::kMember, 24, "Deixei os detalhes no cartão do quadro."},
}};

inline constexpr std::string_view kFileText =
    "Pauta da reunião geral\n\n1. Resultados do trimestre\n2. Metas do próximo ciclo\n"
    "3. Novidades do produto\n4. Perguntas\n";

}  // namespace vorn::seed::demo_chat_data
