/*
 * Runs the server's message loop: each message read from input is a request, answered through
 * handle_request and written back, or a notification, handed to handle_notification. Session holds
 * the buffers, the log and spare_text for the whole run. The loop ends on a read error, end of
 * input, a failed response write, or the exit notification, and output is flushed before every
 * return.
 */
#include "server/server.h"

#include <string>
#include <string_view>
#include <vector>

#include "lsp/protocol.h"
#include "lsp/transport.h"
#include "server/dispatch.h"

namespace qosa::lsp {

namespace {

// What the loop works with while it runs.
struct Session {
  Server& server;
  InputBuffer in;
  OutputBuffer out;
  Log log;
  std::string spare_text;  // see NotificationContext
};

// The response keeps the request's id and sets only one of result or error, from the answer.
std::expected<void, IoError> send_response(Session& s, RpcRequest& request) {
  s.log.line("İstek alındı: " + request.method);
  auto answer = handle_request(std::move(request.params), request.method, s.server);
  RpcResponse response{"2.0", std::move(request.id), std::nullopt, std::nullopt};
  if (answer) {
    response.result = std::move(*answer);
  } else {
    response.error = std::move(answer.error());
  }
  // A written result goes out as it is, in its pieces, after the envelope's
  // head; the tail joins its own text, which ends it.
  if (std::string* written = response.result ? response.result->written_text() : nullptr) {
    *written += response_tail;
    const std::string head = response_head(response);
    std::vector<std::string_view> pieces{head};
    response.result->written_pieces(pieces);
    return write_message(s.out, pieces);
  }
  return write_message(s.out, to_json_text(response));
}

}  // namespace

std::expected<RunEnd, IoError> run(Server& server, ByteReader& input, ByteWriter& output,
                                   ByteWriter& log) {
  Session s{server, InputBuffer(input), OutputBuffer(output), Log(log)};
  s.log.line("QOSA Language Server başlatıldı...");
  for (;;) {
    // spare_text goes to the reader so a message body can reuse memory that did_change kept from
    // an earlier change.
    auto message = read_message(s.in, s.spare_text);
    if (!message) {
      (void)s.out.flush();
      // A failed flush is ignored here so that the read error is what is returned.
      return std::unexpected(std::move(message.error()));
    }
    // A read that succeeds with no message means the input ended.
    if (!*message) {
      s.log.line("EOF alındı, sunucu kapatılıyor...");
      (void)s.out.flush();
      return RunEnd::end_of_input;
    }
    if (auto* request = std::get_if<RpcRequest>(&**message)) {
      if (auto sent = send_response(s, *request); !sent) {
        (void)s.out.flush();
        return std::unexpected(std::move(sent.error()));
      }
    } else {
      NotificationContext context{s.server, s.out, s.log, s.spare_text};
      // handle_notification is true only when the row answered After::exit; failed notifications
      // are logged and the loop goes on.
      if (handle_notification(std::get<RpcNotification>(**message), context)) return RunEnd::exit_notification;
    }
  }
}

}  // namespace qosa::lsp
