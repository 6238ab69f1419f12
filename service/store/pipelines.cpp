/*
 * Keeps the columns of an environment and its labels, both ordered by a REAL rank that Ranker
 * computes. Creating or moving an item first asks Ranker for a rank and then writes it, and the
 * lists read by rank with the id settling ties. Deleting a column only stamps it, which takes it
 * out of the listing and out of the ranking, though by_id still finds it.
 */
#include "store/pipelines.hpp"

#include "core/time.hpp"
#include "store/rank.hpp"

namespace vorn::store {
namespace {

// The FROM clause is part of this text, so callers append only a WHERE. The column order is the
// index order in read_pipeline.
constexpr const char* kColumns =
    "id, enterprise_id, environment_id, name, color, photo, sort, hide, only_responsable_card, "
    "column_order, created_at, updated_at, deleted_at FROM pipelines";

Pipeline read_pipeline(Query& q) {
  Pipeline p;
  p.id = q.int64(0);
  p.enterprise_id = q.int64(1);
  p.environment_id = q.int64(2);
  p.name = q.text(3);
  p.color = q.text(4);
  p.photo = q.optional_text(5);
  p.sort = q.real(6);
  p.hide = q.int64(7) != 0;
  p.only_responsable_card = q.int64(8) != 0;
  p.column_order = q.optional_text(9);
  p.created_at = q.int64(10);
  p.updated_at = q.int64(11);
  p.deleted_at = q.optional_int64(12);
  return p;
}

// The live-only condition matches the one in of_environment, so an index counted in that list
// means the same position to Ranker.
RankedList columns_of(std::int64_t environment_id) {
  return {"pipelines", "sort", "environment_id", environment_id, "deleted_at IS NULL"};
}

}  // namespace

Pipeline PipelineRepository::create(const NewPipeline& input) {
  // The first column of an environment gets 1024 and the next 2048, one step past the highest live
  // rank. Deleted columns do not count towards that maximum.
  const double rank = Ranker(db_, columns_of(input.environment_id)).rank_at_end();
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO pipelines (enterprise_id, environment_id, name, color, photo, sort, hide, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      input.enterprise_id, input.environment_id, input.name, input.color, input.photo, rank,
      input.hide ? 1 : 0, now, now);
  return required(by_id(db_.last_insert_id()), "the new pipeline");
}

std::optional<Pipeline> PipelineRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string("SELECT ") + kColumns + " WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_pipeline(*q);
}

std::vector<Pipeline> PipelineRepository::of_environment(std::int64_t environment_id) {
  auto q = db_.query(std::string("SELECT ") + kColumns +
                         " WHERE environment_id = ? AND deleted_at IS NULL ORDER BY sort, id",
                     environment_id);
  std::vector<Pipeline> list;
  while (q->step()) list.push_back(read_pipeline(*q));
  return list;
}

std::map<std::int64_t, std::int64_t> PipelineRepository::card_counts(std::int64_t environment_id) {
  // The inner join and grouping leave out columns without live cards, so a missing key means zero.
  auto q = db_.query(
      "SELECT p.pipeline_id, COUNT(*) FROM card_pivots p JOIN cards c ON c.id = p.card_id "
      "WHERE p.environment_id = ? AND c.deleted_at IS NULL GROUP BY p.pipeline_id",
      environment_id);
  std::map<std::int64_t, std::int64_t> counts;
  while (q->step()) counts[q->int64(0)] = q->int64(1);
  return counts;
}

void PipelineRepository::move(std::int64_t id, std::int64_t index) {
  const auto pipeline = by_id(id);
  if (!pipeline) return;
  // The rank comes from the other live columns. With ranks 1024, 2048 and 3072, moving the third
  // to index 1 puts it between 1024 and 2048, at 1536. Ranker may respace the whole environment
  // first, so the ranks of other columns can change too.
  const double rank = Ranker(db_, columns_of(pipeline->environment_id)).rank_at(index, id);
  db_.run("UPDATE pipelines SET sort = ?, updated_at = ? WHERE id = ?", rank, clock::now_seconds(),
          id);
}

void PipelineRepository::update(std::int64_t id, const std::string& name, const std::string& color,
                                const std::optional<std::string>& photo) {
  // All three fields are written on each call, so pass the current value of any that should stay.
  db_.run("UPDATE pipelines SET name = ?, color = ?, photo = ?, updated_at = ? WHERE id = ?", name,
          color, photo, clock::now_seconds(), id);
}

void PipelineRepository::set_hidden(std::int64_t id, bool hide) {
  db_.run("UPDATE pipelines SET hide = ?, updated_at = ? WHERE id = ?", hide ? 1 : 0,
          clock::now_seconds(), id);
}

void PipelineRepository::soft_delete(std::int64_t id) {
  const std::int64_t now = clock::now_seconds();
  // The sort value and the column's cards are not touched here.
  db_.run("UPDATE pipelines SET deleted_at = ?, updated_at = ? WHERE id = ?", now, now, id);
}

Label PipelineRepository::create_label(std::int64_t environment_id, const std::string& name,
                                       const std::string& color) {
  // Without an extra condition, Ranker takes in all labels of the environment, just as the listing
  // in labels does.
  const double rank =
      Ranker(db_, {"labels", "sort", "environment_id", environment_id}).rank_at_end();
  db_.run(
      "INSERT INTO labels (environment_id, name, color, sort, created_at) VALUES (?, ?, ?, ?, ?)",
      environment_id, name, color, rank, clock::now_seconds());
  // Built from the values just written, without reading the row back; the field order must follow
  // Label.
  return {db_.last_insert_id(), environment_id, name, color, rank};
}

std::vector<Label> PipelineRepository::labels(std::int64_t environment_id) {
  auto q = db_.query(
      "SELECT id, name, color, sort FROM labels WHERE environment_id = ? ORDER BY sort, id",
      environment_id);
  std::vector<Label> list;
  while (q->step())
    list.push_back({q->int64(0), environment_id, q->text(1), q->text(2), q->real(3)});
  return list;
}

}  // namespace vorn::store
