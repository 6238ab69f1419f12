#pragma once
// Card faces written straight into reply text, byte for byte as nlohmann::json's dump writes the
// records of work_json (keys in sorted order, the same escapes and numbers). A board reply holds
// hundreds of faces; building each as a tree of json values first cost most of a snapshot's time.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/work_records.hpp"

namespace vorn::api::face_text {

// One JSON value: a string (escaped), a whole number, a real number, any json value.
void string(std::string& out, std::string_view text);
void number(std::string& out, std::int64_t value);
void real(std::string& out, double value);
void value(std::string& out, const nlohmann::json& value);

// A placement with its card face: card_pivot_json(pivot, card_face_json(card, face, inputs)).
void placement_item(std::string& out, const store::CardPivot& pivot, const store::Card& card,
                    const store::CardDetails& face, const std::vector<store::Input>& inputs);

// A column of a board snapshot: pipeline_json(pipeline) with `total_cards` = total and `cards` =
// the column's first page, which `cards` appends as JSON text.
void column_item(std::string& out, const store::Pipeline& pipeline, std::int64_t total,
                 const std::function<void(std::string&)>& cards);

// The object `base` with members whose values are already JSON text added: the merged object as
// dump writes it. A key of `extra` replaces the same key of `base`.
void object_with(std::string& out, const nlohmann::json& base,
                 std::vector<std::pair<std::string, std::string>> extra);

}  // namespace vorn::api::face_text
