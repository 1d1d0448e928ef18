/*
 * Turns a ScopeValue tree into nlohmann::json by visiting the variant with one overload per kind,
 * recursing into lists and maps.
 */
#include "context/acl/records.h"

#include <utility>

namespace context::acl {

nlohmann::json to_json_value(const ScopeValue& value) {
  struct Convert {
    nlohmann::json operator()(ScopeValue::Null) const { return nullptr; }
    nlohmann::json operator()(bool b) const { return b; }
    nlohmann::json operator()(const ScopeValue::Number& n) const {
      // The inner variant keeps the number's kind, so integer 3 becomes a JSON integer and 3.0 a
      // JSON float.
      return std::visit([](auto x) { return nlohmann::json(x); }, n);
    }
    nlohmann::json operator()(const std::string& s) const { return s; }
    nlohmann::json operator()(const ScopeValue::List& items) const {
      auto out = nlohmann::json::array();
      for (const auto& item : items) out.push_back(to_json_value(item));
      return out;
    }
    nlohmann::json operator()(const ScopeValue::Map& entries) const {
      auto out = nlohmann::json::object();
      // Entries arrive in the map's byte order. Because map keys are unique, emplace never meets
      // an existing key.
      for (const auto& [key, item] : entries) out.emplace(key, to_json_value(item));
      return out;
    }
  };
  return std::visit(Convert{}, value.value);
}

}  // namespace context::acl
