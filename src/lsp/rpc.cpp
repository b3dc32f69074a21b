/*
 * Converts parsed JSON-RPC bodies into request and notification records and writes responses and
 * notifications back as compact JSON text. Both record conversions share one member check and
 * report the first problem found, as text such as "missing field `method`" or "invalid type:
 * integer `5`, expected a string". A notification is read either from an object or by position
 * from a three-element array. Responses are assembled by hand in declared member order, and
 * response_head with response_tail let a caller put a result already written as text between them.
 */
#include "lsp/rpc.h"

#include "support/json.h"

namespace qosa::lsp {

namespace json = boost::json;

// Conversion errors: "missing field `x`", "invalid type: ..., expected ...",
// "invalid length n, expected ...".

namespace {

// A string quoted with escapes for quotes, backslashes and control characters.
std::string debug_quoted(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 0x10) out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
          out.push_back('}');
        } else {
          // Bytes from 0x20 up, including 0x80 and above, are copied unchanged, so UTF-8 sequences
          // pass through whole.
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

// What was found where something else was expected.
std::string found_text(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return v.get_bool() ? "boolean `true`" : "boolean `false`";
    case json::kind::int64: return "integer `" + std::to_string(v.get_int64()) + "`";
    case json::kind::uint64: return "integer `" + std::to_string(v.get_uint64()) + "`";
    case json::kind::double_: return "floating point `" + support::double_text(v.get_double()) + "`";
    case json::kind::string: return "string " + debug_quoted(v.get_string());
    case json::kind::array: return "sequence";
    case json::kind::object: return "map";
  }
  // Reached only for a kind value outside the eight handled above.
  return "";
}

std::string invalid_type(const json::value& found, std::string_view expected) {
  return "invalid type: " + found_text(found) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

constexpr std::string_view expected_string = "a string";

// The members common to both records: the strings "jsonrpc" and "method"
// and the optional "params". Present members are checked in name order
// ("jsonrpc" < "method"), then the missing ones in declared order, which
// here is the same order.
std::optional<std::string> take_jsonrpc_method_params(json::object& obj, std::string& jsonrpc,
                                       std::string& method,
                                       std::optional<json::value>& params) {
  json::value* j = obj.if_contains("jsonrpc");
  json::value* m = obj.if_contains("method");
  // Type errors are checked before missing members, so {"method":5} reports the invalid type of
  // "method" rather than the missing "jsonrpc".
  if (j && !j->is_string()) return invalid_type(*j, expected_string);
  if (m && !m->is_string()) return invalid_type(*m, expected_string);
  if (!j) return missing_field("jsonrpc");
  if (!m) return missing_field("method");
  jsonrpc = j->get_string();
  method = m->get_string();
  // A null "params" counts as absent. The value is moved out of `obj`, so the caller must not read
  // that member afterwards.
  if (json::value* p = obj.if_contains("params"); p && !p->is_null()) params = std::move(*p);
  return std::nullopt;
}

}  // namespace

// Takes any JSON value; anything but an object fails with its kind, such as "invalid type:
// sequence, expected struct RpcRequest".
std::expected<RpcRequest, std::string> request_from_json(json::value&& value) {
  json::object* obj = value.if_object();
  if (!obj) return std::unexpected(invalid_type(value, "struct RpcRequest"));
  RpcRequest request;
  if (auto error = take_jsonrpc_method_params(*obj, request.jsonrpc, request.method, request.params)) {
    return std::unexpected(std::move(*error));
  }
  // The id is kept whatever its kind, null included. When the member is absent the field keeps its
  // default.
  if (json::value* id = obj->if_contains("id")) request.id = std::move(*id);
  return request;
}

// An object is checked by name as for a request, and an array is read by position. Any other value
// fails with its kind.
std::expected<RpcNotification, std::string> notification_from_json(json::value&& value) {
  static constexpr std::string_view record = "struct RpcNotification";
  static constexpr std::string_view record_3 = "struct RpcNotification with 3 elements";
  RpcNotification notification;
  if (json::object* obj = value.if_object()) {
    if (auto error = take_jsonrpc_method_params(*obj, notification.jsonrpc, notification.method,
                                 notification.params)) {
      return std::unexpected(std::move(*error));
    }
    return notification;
  }
  json::array* arr = value.if_array();
  if (!arr) return std::unexpected(invalid_type(value, record));
  // Read by position: jsonrpc, method, params.
  const std::size_t n = arr->size();
  std::string* fields[] = {&notification.jsonrpc, &notification.method};
  for (std::size_t i = 0; i < 2; ++i) {
    // The length reported is the count of elements present, so ["2.0"] gives "invalid length 1,
    // expected struct RpcNotification with 3 elements".
    if (i >= n) return std::unexpected(invalid_length(i, record_3));
    json::value& element = (*arr)[i];
    if (!element.is_string()) return std::unexpected(invalid_type(element, expected_string));
    *fields[i] = element.get_string();
  }
  // Two valid strings and no params element report "invalid length 2". The element types were
  // already checked, so ["2.0",1] reports an invalid type instead.
  if (n < 3) return std::unexpected(invalid_length(2, record_3));
  // A longer array reports its real size: four elements give "invalid length 4, expected fewer
  // elements in array".
  if (n > 3) return std::unexpected(invalid_length(n, "fewer elements in array"));
  // A null third element leaves params none, as in the object form.
  if (!(*arr)[2].is_null()) notification.params = std::move((*arr)[2]);
  return notification;
}

// Stops just after the "result" key when there is a result, so the caller's result text follows
// directly and response_tail closes the object. The error member is not written on this path.
std::string response_head(const RpcResponse& response) {
  std::string out = "{\"jsonrpc\":";
  support::append_json_string(out, response.jsonrpc);
  out += ",\"id\":";
  support::append_json(out, response.id);
  if (response.result) out += ",\"result\":";
  return out;
}

// The result is written before the error. When both are present both appear, and when neither is
// present the object holds only "jsonrpc" and "id".
std::string to_json_text(const RpcResponse& response) {
  std::string out = response_head(response);
  if (response.result) response.result->append_to(out);
  if (response.error) {
    out += ",\"error\":{\"code\":";
    // Widened so the same decimal writer handles the code whatever its declared width.
    support::append_decimal(out, std::int64_t{response.error->code});
    out += ",\"message\":";
    support::append_json_string(out, response.error->message);
    if (response.error->data) {
      out += ",\"data\":";
      support::append_json(out, *response.error->data);
    }
    out.push_back('}');
  }
  out += response_tail;
  return out;
}

namespace {

// The params text is pasted in verbatim, so it must already be one complete JSON value.
std::string notification_envelope(std::string_view jsonrpc, std::string_view method, std::string_view params_json) {
  std::string out = "{\"jsonrpc\":";
  support::append_json_string(out, jsonrpc);
  out += ",\"method\":";
  support::append_json_string(out, method);
  out += ",\"params\":";
  out += params_json;
  out.push_back('}');
  return out;
}

}  // namespace

std::string to_json_text(const RpcNotification& notification) {
  // Absent params are written as a literal null.
  return notification_envelope(notification.jsonrpc, notification.method,
                               notification.params ? support::to_json_text(*notification.params) : "null");
}

std::string notification_text(std::string_view method, std::string_view params_json) {
  // Outgoing notifications always carry version "2.0".
  return notification_envelope("2.0", method, params_json);
}

}  // namespace qosa::lsp
