#pragma once
// Columns of an environment, in rank order (store/rank.hpp), and the environment's labels.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct NewPipeline {
  std::int64_t enterprise_id = 0;
  std::int64_t environment_id = 0;
  std::string name;
  std::string color;
  std::optional<std::string> photo;
  bool hide = false;
};

class PipelineRepository {
 public:
  explicit PipelineRepository(Connection& connection) : db_(connection) {}

  // Appends the column after the environment's last one.
  Pipeline create(const NewPipeline& input);
  std::optional<Pipeline> by_id(std::int64_t id);
  // Live columns of the environment in order.
  std::vector<Pipeline> of_environment(std::int64_t environment_id);
  // Live cards placed in each column of the environment, by column id.
  std::map<std::int64_t, std::int64_t> card_counts(std::int64_t environment_id);
  // Moves the column to 0-based `index` among the environment's other live columns, hidden ones
  // counted (past the end: last).
  void move(std::int64_t id, std::int64_t index);
  void update(std::int64_t id, const std::string& name, const std::string& color,
              const std::optional<std::string>& photo);
  void set_hidden(std::int64_t id, bool hide);
  // To the trash: the column leaves every list of the environment.
  void soft_delete(std::int64_t id);

  Label create_label(std::int64_t environment_id, const std::string& name,
                     const std::string& color);
  std::vector<Label> labels(std::int64_t environment_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
