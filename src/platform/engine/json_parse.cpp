#include "platform/engine/json_parse.h"

#include <string>
#include <utility>
#include <vector>

namespace freeride {
namespace {

using Json = nlohmann::json;

// Builds the document from the parser's events, refusing a container that would open past the limit.
class LimitedBuilder {
 public:
  explicit LimitedBuilder(int maxNesting) : maxNesting_(maxNesting) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Put(value); }
  bool string(Json::string_t& value) { return Put(std::move(value)); }
  bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool key(Json::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  Json& root() { return root_; }

 private:
  // Where the next value goes: the root, the end of the open list or the open object's last key.
  Json& Slot(Json value) {
    if (open_.empty()) return root_ = std::move(value);
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return parent.back();
    }
    // A repeated key keeps its last value, as the library's own parser does.
    return parent[key_] = std::move(value);
  }
  template <class V>
  bool Put(V&& value) {
    Slot(Json(std::forward<V>(value)));
    return true;
  }
  bool Open(Json container) {
    if (static_cast<int>(open_.size()) >= maxNesting_) {
      tooDeep_ = true;
      return false;
    }
    // Pointers stay valid: a container only grows while it is the innermost open one.
    open_.push_back(&Slot(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  const int maxNesting_;
  Json root_;
  std::vector<Json*> open_;
  Json::string_t key_;
  bool tooDeep_ = false;
};

}  // namespace

std::optional<Json> ParseJsonLimited(std::string_view text, int maxNesting, JsonParseFailure* failure) {
  // JSON text never holds a raw NUL (inside strings it is escaped), but the library's reader takes one for
  // the end of its input: a body with a NUL after its document would read as the document alone.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  LimitedBuilder builder(maxNesting);
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
  if (ok) return std::move(builder.root());
  if (failure) failure->tooDeep = builder.tooDeep();
  return std::nullopt;
}

}  // namespace freeride
