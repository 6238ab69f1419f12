/*
 * Reads pages of a column's placements and turns them into reply text. by_number and after each
 * get their query from cards_of, which narrows the shared view for one column, and fill a
 * ColumnPage. faces_of then gathers what the cards of several pages need, and write_reply joins a
 * page with those faces. replies parses the text of reply_texts, so both forms come from one
 * writer, while placement_item builds a single item directly as JSON.
 */
#include "api/board/column_pages.hpp"

#include "api/work/face_text.hpp"
#include "api/work/work_json.hpp"
#include "store/card_faces.hpp"

namespace vorn::api {

using nlohmann::json;

namespace {

// The environment's field definitions as card faces carry them: the values hold their option.
std::vector<store::Input> face_inputs(store::Connection& db, std::int64_t environment_id) {
  std::vector<store::Input> inputs = store::environment_inputs(db, environment_id);
  for (auto& input : inputs) input.option_selects.clear();
  return inputs;
}

}  // namespace

json placement_item(store::Connection& db, const store::CardPivot& pivot, const store::Card& card,
                    const RelatedCards& related) {
  // Masking comes before the JSON is built, so the item is made from the masked details. `at`
  // throws if no details were read for the card.
  auto faces = store::card_faces(db, {card.id});
  related.mask(faces);
  return card_pivot_json(
      pivot, card_face_json(card, faces.at(card.id), face_inputs(db, pivot.environment_id)));
}

ColumnPages::ColumnPages(store::Connection& db, const EnvironmentAccess& access,
                         const store::User& user, store::CardFilter view)
    : db_(db),
      access_(access),
      user_id_(user.id),
      view_(std::move(view)),
      related_(db, user, access.organisation.enterprise.id) {}

store::ColumnCards ColumnPages::cards_of(const store::Pipeline& column) const {
  // Works on a copy, so narrowing one column leaves view_ as it was for the next. Totals and items
  // use the same filter: a narrowed caller's total leaves out the cards withheld from them.
  store::CardFilter filter = view_;
  if (column.only_responsable_card &&
      !access_.has_at_least(store::EnvironmentRole::kCompleteAccess))
    filter.responsible_only = user_id_;
  return store::ColumnCards(db_, std::move(filter));
}

ColumnPage ColumnPages::by_number(const store::Pipeline& column, std::int64_t page,
                                  std::int64_t per_page) {
  auto cards = cards_of(column);
  ColumnPage result;
  result.per_page = per_page;
  result.current_page = page;
  result.total = cards.count(column.id);
  // Pages count from 1: page 3 of 20 starts at offset 40, and with 45 cards it holds 5 and `more`
  // is false. A page past the end skips the read and stays empty, keeping the number asked for.
  const std::int64_t offset = (page - 1) * per_page;
  if (offset < result.total) result.items = cards.page(column.id, offset, per_page);
  result.more = offset + static_cast<std::int64_t>(result.items.size()) < result.total;
  return result;
}

ColumnPage ColumnPages::after(const store::Pipeline& column, const store::CardCursor& cursor,
                              std::int64_t per_page) {
  auto cards = cards_of(column);
  ColumnPage result;
  result.per_page = per_page;
  result.total = cards.count(column.id);
  result.items = cards.after(column.id, cursor, per_page);
  // Counted up to the page's last card: the page number a reader paging by number would be on.
  const std::int64_t through =
      result.items.empty() ? result.total : cards.count(column.id, &result.items.back().position);
  // Rounds up: if the last card is the 30th of 45 with 20 per page, (30 + 19) / 20 gives page 2.
  // An empty column gives 0, raised to 1. per_page must not be 0.
  result.current_page = std::max<std::int64_t>(1, (through + per_page - 1) / per_page);
  result.more = through < result.total;
  return result;
}

ColumnPages::Faces ColumnPages::faces_of(const std::vector<const ColumnPage*>& pages) {
  std::vector<std::int64_t> card_ids;
  for (const auto* page : pages) {
    for (const auto& item : page->items) card_ids.push_back(item.card.id);
  }
  // The field definitions come from the access's environment, so all pages passed together must
  // belong to it.
  Faces faces{store::card_faces(db_, card_ids), face_inputs(db_, access_.environment.id)};
  related_.mask(faces.details);
  return faces;
}

void ColumnPages::write_reply(std::string& text, const ColumnPage& page, const Faces& faces) {
  // Keys in sorted order, as the other replies' records are written.
  text += "{\"current_page\":";
  face_text::number(text, page.current_page);
  text += ",\"data\":[";
  bool first = true;
  for (const auto& item : page.items) {
    const auto face = faces.details.find(item.card.id);
    // A card without details is left out of `data` but still counted in `total`. Commas follow
    // `first`, not the index, so a skipped card leaves no stray one.
    if (face == faces.details.end()) continue;
    if (!first) text += ',';
    first = false;
    face_text::placement_item(text, item.pivot, item.card, face->second, faces.inputs);
  }
  text += "],\"last_page\":";
  face_text::number(text,
                    std::max<std::int64_t>(1, (page.total + page.per_page - 1) / page.per_page));
  text += ",\"next_cursor\":";
  // The cursor is the last item read, even if it was skipped above, so the next page does not
  // return to it.
  if (page.more && !page.items.empty())
    face_text::string(text, store::encode_cursor(page.items.back().position));
  else
    text += "null";
  text += ",\"per_page\":";
  face_text::number(text, page.per_page);
  text += ",\"total\":";
  face_text::number(text, page.total);
  text += '}';
}

std::vector<std::string> ColumnPages::reply_texts(const std::vector<const ColumnPage*>& pages) {
  const Faces faces = faces_of(pages);
  std::vector<std::string> replies;
  for (const auto* page : pages) {
    std::string text;
    text.reserve(256 + 1024 * page->items.size());
    write_reply(text, *page, faces);
    replies.push_back(std::move(text));
  }
  return replies;
}

std::vector<json> ColumnPages::replies(const std::vector<const ColumnPage*>& pages) {
  std::vector<json> replies;
  for (auto& text : reply_texts(pages)) replies.push_back(json::parse(text));
  return replies;
}

}  // namespace vorn::api
