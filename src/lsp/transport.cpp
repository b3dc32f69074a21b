/*
 * Frames JSON-RPC messages on the server's streams. read_message reads header lines up to a blank
 * one, takes the body length from Content-Length, reads exactly that many bytes into a buffer kept
 * by the input, and checks them as UTF-8. It then either converts didOpen and didChange through
 * the text-sync reader or parses the JSON and picks a request or a notification by the presence of
 * "id". write_message sends a Content-Length header for the total size of the pieces, writes them,
 * and flushes once.
 */
#include "lsp/transport.h"

#include <algorithm>
#include <charconv>

#include <boost/json/parser.hpp>

#include "lsp/text_sync.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace qosa::lsp {

namespace json = boost::json;

namespace {

// Every framing, encoding and conversion failure is reported with this kind.
IoError invalid_data(std::string message) {
  return IoError{IoError::Kind::invalid_data, std::move(message)};
}

// JSON nested this deep is read; one level more is an error.
constexpr std::size_t max_json_depth = 127;

}  // namespace

namespace {

// "+"? digits, fitting in 64 bits; anything else is no length.
std::optional<std::uint64_t> parse_length(std::string_view text) {
  // One leading plus sign is allowed. A minus sign, an inner space or a trailing character such as
  // "12a" leaves no length.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value past 64 bits makes from_chars report out of range, which counts as no length.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string position_text(std::string_view body, std::size_t pos) {
  // Clamped so an offset past the end still counts only the body's bytes.
  pos = std::min(pos, body.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < pos; ++i) {
    if (body[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(pos - line_start + 1);
}

std::expected<json::value, IoError> parse_body(std::string_view body) {
  json::parse_options options;
  options.max_depth = max_json_depth;
  // The body was validated as a whole just before; checking again per string
  // would only cost time. Escapes are still checked: a lone surrogate fails.
  options.allow_invalid_utf8 = true;
  json::parser parser(json::storage_ptr(), options);
  boost::system::error_code ec;
  // The body is parsed as one complete text, so trailing characters or a truncated value set `ec`.
  // The returned count is the offset used in the error text.
  const std::size_t pos = parser.write(body.data(), body.size(), ec);
  if (ec) return std::unexpected(invalid_data("Invalid JSON: " + ec.message() + position_text(body, pos)));
  return parser.release();
}

}  // namespace

namespace {

// Bodies are read into one buffer kept by the input; one far larger than the
// message just read is given back rather than held for the rest of the run.
constexpr std::size_t kept_buffer_limit = std::size_t{16} << 20;

// A 64 MiB buffer holding a 1 MiB body is dropped. A 20 MiB buffer holding 6 MiB is kept, since a
// quarter of its capacity is less than the size.
void release_if_oversized(std::string& body) {
  if (body.capacity() > kept_buffer_limit && body.capacity() / 4 > body.size()) {
    body = std::string();
  }
}

std::expected<std::optional<Message>, IoError> read_message(InputBuffer& in, std::string* spare_text) {
  static constexpr std::string_view length_prefix = "Content-Length:";
  std::optional<std::uint64_t> length;
  std::string line;
  for (;;) {
    line.clear();
    auto got = in.read_line(line);
    if (!got) return std::unexpected(std::move(got.error()));
    // A zero-byte read means the input ended between messages, which is not an error.
    if (*got == 0) return std::nullopt;
    if (!support::is_valid_utf8(line)) return std::unexpected(invalid_data("stream did not contain valid UTF-8"));
    const std::string_view trimmed = support::trim(line);
    // A blank line ends the header. Headers other than Content-Length are ignored.
    if (trimmed.empty()) break;
    if (trimmed.starts_with(length_prefix)) {
      // A later Content-Length replaces an earlier one, and an unreadable one clears it, which
      // then reads as a missing header.
      length = parse_length(support::trim(trimmed.substr(length_prefix.size())));
    }
  }
  if (!length) return std::unexpected(invalid_data("Missing Content-Length header"));

  std::string& body = in.message_buffer();
  // A short read fails here rather than giving a partial body.
  if (auto r = in.read_exact(body, *length); !r) return std::unexpected(std::move(r.error()));
  if (auto bad = support::validate_utf8(body)) {
    return std::unexpected(invalid_data("Invalid UTF-8: " + bad->message()));
  }
  if (spare_text) {
    // When the text-sync reader does not accept the body, the same body falls through to the full
    // JSON parse.
    if (auto notification = read_text_sync(body, *spare_text)) {
      release_if_oversized(body);
      return Message(std::move(*notification));
    }
  }
  auto value = parse_body(body);
  // The parsed value owns its strings, so the buffer can be given back before the value is looked
  // at.
  release_if_oversized(body);
  if (!value) return std::unexpected(std::move(value.error()));

  const json::object* obj = value->if_object();
  // An object with an "id" member, even a null one, is a request. Every other value, arrays
  // included, goes to the notification conversion.
  if (obj && obj->contains("id")) {
    auto request = request_from_json(std::move(*value));
    if (!request) return std::unexpected(invalid_data("Invalid request: " + request.error()));
    return Message(std::move(*request));
  }
  auto notification = notification_from_json(std::move(*value));
  if (!notification) {
    return std::unexpected(invalid_data("Invalid notification: " + notification.error()));
  }
  return Message(std::move(*notification));
}

}  // namespace

std::expected<std::optional<Message>, IoError> read_message(InputBuffer& in) {
  return read_message(in, nullptr);
}

std::expected<std::optional<Message>, IoError> read_message(InputBuffer& in, std::string& spare_text) {
  return read_message(in, &spare_text);
}

std::expected<void, IoError> write_message(OutputBuffer& out, std::string_view body) {
  return write_message(out, std::span(&body, 1));
}

std::expected<void, IoError> write_message(OutputBuffer& out, std::span<const std::string_view> body) {
  std::size_t size = 0;
  // The header length is the sum of all pieces, so the pieces must be written whole and in order.
  for (const std::string_view piece : body) size += piece.size();
  std::string header = "Content-Length: ";
  header += std::to_string(size);
  header += "\r\n\r\n";
  auto r = out.write(header);
  for (const std::string_view piece : body) {
    // After a failed write the remaining pieces are skipped, but the flush still runs. A write
    // error is returned in preference to a flush error.
    if (r) r = out.write(piece);
  }
  auto f = out.flush();
  if (!r) return r;
  return f;
}

}  // namespace qosa::lsp
