// Edit sessions made from the fuzzer's bytes, as the differential test makes
// them from seeds (tests/common/differential.h): after every message, every
// semantic tokens, document symbols and code lens answer and every
// diagnostics publication must equal a fresh server's for the same text, and
// the store must hold the texts the session expects.
//
// Each choice of the session takes a byte; now and then a few bytes are
// typed as they are (made valid UTF-8), so that characters beyond the
// session's vocabulary come in too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/differential.h"
#include "fuzz_check.h"
#include "support/utf8.h"

namespace {

using namespace qosa::lsp::testing::differential;

class FuzzedChoices final : public Choices {
 public:
  explicit FuzzedChoices(FuzzedDataProvider& in) : in_(in) {}

  std::uint32_t below(std::uint32_t n) override { return in_.ConsumeIntegralInRange<std::uint32_t>(0, n - 1); }
  bool exhausted() const override { return in_.remaining_bytes() == 0; }

  // The store takes only valid UTF-8: a byte that starts no character
  // becomes "?".
  std::optional<std::string> raw_text() override {
    const std::string bytes = in_.ConsumeRandomLengthString(12);
    std::string text;
    for (std::size_t i = 0; i < bytes.size();) {
      if (const auto d = qosa::support::decode_utf8_checked(bytes, i)) {
        text.append(bytes, i, d->length);
        i += d->length;
      } else {
        text += '?';
        ++i;
      }
    }
    return text;
  }

 private:
  FuzzedDataProvider& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  FuzzedChoices choices(in);
  const Session session = random_session(choices, 300);
  const Outcome outcome = session.run();
  if (outcome.mismatch) std::fprintf(stderr, "%s\n", outcome.mismatch->c_str());
  QOSA_FUZZ_CHECK(!outcome.mismatch);
  return 0;
}
