/*
 * Fills one demo card with content: two comments with an attachment each, a note folder, two
 * notes, the matching history entries and two files in the description. The card is chosen first,
 * and everything else hangs on its id. For each file the bytes are saved before the database
 * record is written, because the record takes its name, type and size from the saved file. Nothing
 * here looks for extras that are already present, so calling it only once is up to the caller.
 */
#include "seed/demo_card_extras.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/log.hpp"
#include "seed/demo_description_files.hpp"
#include "store/cards.hpp"
#include "store/comments.hpp"
#include "store/history.hpp"
#include "store/notes.hpp"
#include "store/upload_files.hpp"
#include "store/uploads.hpp"

// Records are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::seed {
namespace {

// A 64 × 64 picture (diagonal bands with a white dot), as a phone would attach a screenshot.
constexpr std::string_view kPicture{
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x40\x00\x00\x00"
    "\x40\x08\x02\x00\x00\x00\x25\x0b\xe6\x89\x00\x00\x01\x5b\x49\x44\x41\x54\x78\xda\xed\x9a\xed"
    "\x0d\xc2\x30\x0c\x05\xbd\x10\x53\x21\xb1\x26\x4b\xb0\x08\x13\x14\x10\x48\x14\xd4\x36\x76\x6c"
    "\xe7\xf9\x49\xa9\xfa\x97\xea\x8e\x8f\xa4\xf8\x2a\xe7\xcb\xdd\x74\x9e\x6e\x57\xd3\x99\x7d\x7d"
    "\xa1\xa6\x7f\xbe\x44\xa8\xe9\x0d\x02\x35\xe9\xb5\x02\x65\xe9\x55\x02\x95\xe9\xdb\x02\xc5\xe9"
    "\x1b\x02\xf5\xe9\x8f\x04\x28\xe8\x77\x05\x58\xe8\xb7\x05\x88\xe8\x37\x04\xb8\xe8\xff\x05\xe8"
    "\xe8\x7f\x04\x18\xe9\xbf\x02\xa4\xf4\x1f\x01\x5e\xfa\x97\x00\x35\xbd\x59\xa0\xe0\xbf\x1f\xa1"
    "\xa6\x37\x08\xe8\xaf\xbb\xb4\x8e\xd8\x77\x47\x02\xe9\x17\xcb\x11\xf5\xd9\x0a\x84\x7e\xed\xe0"
    "\xfc\x66\x0a\x8a\xfe\x7d\xf8\x7f\x57\x02\xa4\xb7\x3a\x6c\x8f\x55\xb0\xf4\x7a\x87\xdd\xb9\x10"
    "\x9c\x5e\xe3\x70\x34\xd8\x4a\x5d\x31\x43\x04\x1a\x93\xb9\x0a\xf4\x07\x0e\xed\xd1\x62\xf7\x7a"
    "\x3c\x40\x40\x35\x1b\xed\xde\x4d\xb2\x05\xb4\xc3\xdd\xee\xdd\x24\x55\xc0\x30\x9d\xee\xde\x0b"
    "\xf3\x04\x12\xc7\xeb\xeb\xab\x27\x09\x8c\xeb\x03\x19\x02\x43\xfb\x40\xb8\xc0\xe8\x3e\x80\x15"
    "\x08\xe8\x03\x40\x81\x98\x3e\x80\x12\x88\xec\x03\x70\x7a\x6f\x1f\x18\x2c\x90\xd2\x07\xb0\xf4"
    "\x31\x7d\x00\x48\x1f\xd6\x07\x50\xf4\x91\x7d\x00\x42\x1f\xdc\x07\xc6\xd3\xa7\xf4\x81\xbc\x15"
    "\x73\xf6\x81\xd9\x07\x66\x1f\x98\x7d\xa0\xe0\xd3\x51\x42\x4d\x1f\xd9\x07\x50\xbd\x59\xa8\xe9"
    "\x63\xfa\x00\xb6\xf5\x0b\x35\xbd\xb7\x0f\x54\x78\xce\x42\xa8\xe9\x5d\x7d\xa0\xc8\x5d\xa0\x50"
    "\xd3\xbb\xfa\x40\x91\xbb\x40\xa1\xa6\x77\xf5\x81\x22\x77\x81\x0f\xae\x8f\xca\xfa\x07\x7a\x93"
    "\xec\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    404};

// Saved as a plain text file on the first comment.
constexpr std::string_view kChecklistText =
    "Roteiro de testes da versão 2.4\n"
    "1. Entrar com a conta de demonstração\n"
    "2. Abrir o quadro Produto e mover um cartão\n"
    "3. Comentar com uma menção e um anexo\n";

// The pieces join into a single JSON array of three blocks, a heading and two paragraphs, and the
// brackets balance only over the whole. Bold and italic are flags on a text run, so a sentence is
// split wherever its style changes. A text must not contain a closing parenthesis followed by a
// quote, which would end the raw string.
constexpr std::string_view kNoteBody =
    R"([{"type":"h2","children":[{"text":"Pauta da revisão"}]},)"
    R"({"type":"p","children":[{"text":"Validar o fluxo de "},{"text":"cadastro","bold":true},)"
    R"({"text":" com o time de suporte antes da publicação."}]},)"
    R"({"type":"p","children":[{"text":"Decisão: publicar na quinta-feira, ","italic":true},)"
    R"({"text":"se os testes passarem."}]}])";

constexpr std::string_view kOtherNoteBody =
    R"([{"type":"p","children":[{"text":"Clientes pediram atalhos de teclado no quadro."}]}])";

// Answers at most two ids, lowest first, of cards without a parent in the environment named
// "Produto". The name must match the one the environment was created with, otherwise the list is
// empty and no extras are written. The join goes through card_pivots, so a card linked to several
// such environments would give several rows.
std::vector<std::int64_t> first_product_cards(store::Connection& db, std::int64_t enterprise_id) {
  auto q = db.query(
      "SELECT c.id FROM cards c JOIN card_pivots p ON p.card_id = c.id "
      "JOIN environments e ON e.id = p.environment_id "
      "WHERE e.enterprise_id = ? AND e.name = 'Produto' AND c.parent_card_id IS NULL "
      "ORDER BY c.id LIMIT 2",
      enterprise_id);
  std::vector<std::int64_t> ids;
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

void attach(store::Connection& db, store::UploadStore& files, std::int64_t comment_id,
            const DemoPeople& people, std::int64_t author_id, std::int64_t card_id,
            std::string_view name, std::string_view type, std::string_view data, const char* kind) {
  // Three steps that feed each other: saving gives the stored name and size, the upload record
  // gives the id, and the attachment refers to the file by both its address and that id.
  const store::StoredFile f = files.save(name, type, data);
  // The braces fill the record by position, so a change in the order of UploadFile's members has
  // to be followed here and in store_for_card.
  const store::UploadFile record = store::UploadFileRepository(db).add(
      {0, f.stored_name, f.original_name, f.content_type, static_cast<std::int64_t>(f.size),
       people.enterprise_id, author_id, card_id, std::nullopt, 0});
  // The address is built from the stored name, while the original name is kept for the attachment
  // beside it.
  store::CommentRepository(db).add_attachment(
      comment_id, {0, "/api/annotation/files/" + f.stored_name, f.original_name, f.content_type,
                   kind, record.size, record.id});
}

// Stores a file of the card's description as the editors' upload does; answers its address.
std::string store_for_card(store::Connection& db, store::UploadStore& files,
                           const DemoPeople& people, std::int64_t card_id, std::string_view name,
                           std::string_view type, std::string_view data) {
  const store::StoredFile f = files.save(name, type, data);
  // The record is made as in attach, but under the owner, and its result is not kept: the
  // description refers to the file by address alone.
  store::UploadFileRepository(db).add({0, f.stored_name, f.original_name, f.content_type,
                                       static_cast<std::int64_t>(f.size), people.enterprise_id,
                                       people.owner.id, card_id, std::nullopt, 0});
  return "/api/annotation/files/" + f.stored_name;
}

// The card's body ends with the mock-up shown in place and the requirements as a download.
void add_description_files(store::Connection& db, store::UploadStore& files,
                           const DemoPeople& people, std::int64_t card_id) {
  store::CardRepository cards(db);
  auto card = cards.by_id(card_id);
  // Returns before any file is saved, so a card that cannot be loaded leaves no stored files
  // behind.
  if (!card) return;
  nlohmann::json body = nlohmann::json::parse(card->content, nullptr, false);
  // Blocks can only be appended to an array. Content that does not parse, or is some other JSON
  // value, is replaced by a new array; an existing array keeps its blocks and the new ones follow
  // them.
  if (!body.is_array()) body = nlohmann::json::array();
  // Both files are stored before the blocks are built, because the blocks need their addresses.
  const auto picture = store_for_card(db, files, people, card_id, "tela-cadastro.png", "image/png",
                                      demo_files::kSignUpMockup);
  const auto requirements = store_for_card(db, files, people, card_id, "requisitos-cadastro.pdf",
                                           "application/pdf", demo_files::kRequirementsPdf);
  // Shared by the picture, the file and the closing paragraph, so that each block added here has a
  // children array with a text in it.
  const nlohmann::json empty_text = nlohmann::json::array({{{"text", ""}}});
  body.push_back({{"type", "p"},
                  {"children", {{{"text", "Protótipo da tela de cadastro e os requisitos:"}}}}});
  body.push_back(
      {{"type", "img"}, {"url", picture}, {"name", "tela-cadastro.png"}, {"children", empty_text}});
  body.push_back({{"type", "file"},
                  {"url", requirements},
                  {"name", "requisitos-cadastro.pdf"},
                  {"size", demo_files::kRequirementsPdf.size()},
                  {"children", empty_text}});
  // Makes the body end in a paragraph instead of the file block.
  body.push_back({{"type", "p"}, {"children", empty_text}});
  // The content is kept as JSON text, so the whole array is written out again and saved once, with
  // all the blocks in place.
  card->content = body.dump();
  cards.save(*card);
}

}  // namespace

void seed_demo_card_extras(store::Connection& db, const DemoPeople& people,
                           const std::filesystem::path& uploads) {
  const auto cards = first_product_cards(db, people.enterprise_id);
  // Without a product card this leaves before the upload store is set up and before any record is
  // written.
  if (cards.empty()) return;
  const std::int64_t card_id = cards.front();
  // Without a second person the owner plays both parts: the question then mentions its own author,
  // and the answer comes from the same user.
  const store::User& colleague = people.member ? *people.member : people.owner;
  store::UploadStore files(uploads);
  store::CommentRepository comments(db);
  store::HistoryRepository history(db);

  const std::string asking = "@" + colleague.name + " consegue revisar o roteiro antes de quinta?";
  const std::int64_t first =
      comments.create(card_id, people.enterprise_id, people.owner.id, asking);
  // The name in the text and the mention are separate: the text only shows "@" and the name, while
  // this call ties the comment to the user's id. It needs the comment's id and so follows create.
  comments.set_mentions(first, {{colleague.id, colleague.name}});
  attach(db, files, first, people, people.owner.id, card_id, "roteiro-de-testes.txt", "text/plain",
         kChecklistText, "file");
  // The comments and notes here are each paired with a history entry under the same user and card;
  // a new one needs its own entry as well.
  history.append({.card_id = card_id,
                  .user_id = people.owner.id,
                  .type = "add",
                  .field = "comment",
                  .new_value = asking});
  const std::string answer = "Revisei! Segue a captura da tela de cadastro com o ajuste.";
  const std::int64_t second = comments.create(card_id, people.enterprise_id, colleague.id, answer);
  // kPicture is declared with an explicit length because its bytes include zeros; a view made from
  // the literal alone would stop at the first one.
  attach(db, files, second, people, colleague.id, card_id, "cadastro.png", "image/png", kPicture,
         "image");
  history.append({.card_id = card_id,
                  .user_id = colleague.id,
                  .type = "add",
                  .field = "comment",
                  .new_value = answer});

  store::NoteRepository notes(db);
  // Created before the notes, since the first of them needs its id.
  const store::NoteFolder meetings =
      notes.create_folder({0, people.enterprise_id, people.owner.id, std::nullopt, card_id,
                           "Reuniões", "🗓️", "", 0, 0});
  // The second note has no folder id and so stands outside the folder. The titles belong to the
  // temporary vector, which lives until the loop ends.
  for (const auto& [title, body, folder] :
       std::vector<std::tuple<std::string, std::string_view, std::optional<std::int64_t>>>{
           {"Revisão de lançamento", kNoteBody, meetings.id},
           {"Pedidos de clientes", kOtherNoteBody, std::nullopt}}) {
    const store::CardNote note = notes.create({.enterprise_id = people.enterprise_id,
                                               .user_id = people.owner.id,
                                               .card_id = card_id,
                                               .folder_note_id = folder,
                                               .title = title,
                                               .description = std::string(body)});
    // Takes the title from the note that create returned, not from the list above.
    history.append({.card_id = card_id,
                    .user_id = people.owner.id,
                    .type = "add",
                    .field = "note",
                    .new_value = note.title});
  }
  // Gets the id only and loads the card itself, so its save starts from the card as it is in the
  // database at this point.
  add_description_files(db, files, people, card_id);
  log::info(
      "seed: comments with attachments, card notes and a description with a picture and a "
      "file on card " +
      std::to_string(card_id));
}

}  // namespace vorn::seed
