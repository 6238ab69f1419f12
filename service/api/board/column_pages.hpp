#pragma once
// Pages of a board's columns under one view (filters, search, sort), and their reply shape:
// `data` (placements with their card faces), `total`, `current_page`, `last_page`, `per_page`,
// `next_cursor` (where the next page starts; null on the last one).
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/cards/related_cards.hpp"
#include "api/environments/environment_access.hpp"
#include "store/column_cards.hpp"

namespace vorn::api {

struct ColumnPage {
  std::vector<store::ColumnItem> items;
  std::int64_t total = 0;
  std::int64_t current_page = 1;
  std::int64_t per_page = 20;
  bool more = false;
};

// One placement as a list item (the placement with its card face), as pages carry them.
nlohmann::json placement_item(store::Connection& db, const store::CardPivot& pivot,
                              const store::Card& card, const RelatedCards& related);

class ColumnPages {
 public:
  ColumnPages(store::Connection& db, const EnvironmentAccess& access, const store::User& user,
              store::CardFilter view);

  ColumnPage by_number(const store::Pipeline& column, std::int64_t page, std::int64_t per_page);
  ColumnPage after(const store::Pipeline& column, const store::CardCursor& cursor,
                   std::int64_t per_page);
  // What the faces of the pages' cards show besides the cards, read for all of them together.
  struct Faces {
    std::map<std::int64_t, store::CardDetails> details;
    std::vector<store::Input> inputs;
  };
  Faces faces_of(const std::vector<const ColumnPage*>& pages);
  // One page in the reply shape, appended to `out` as JSON text.
  static void write_reply(std::string& out, const ColumnPage& page, const Faces& faces);
  // The pages in the reply shape, in order, as JSON text.
  std::vector<std::string> reply_texts(const std::vector<const ColumnPage*>& pages);
  std::vector<nlohmann::json> replies(const std::vector<const ColumnPage*>& pages);

 private:
  // The view, narrowed to the caller's own cards in a column that shows members only theirs.
  store::ColumnCards cards_of(const store::Pipeline& column) const;
  store::Connection& db_;
  const EnvironmentAccess& access_;
  std::int64_t user_id_;
  store::CardFilter view_;
  RelatedCards related_;
};

}  // namespace vorn::api
