// The JSON records the application stores and reads back (the scan history,
// the home bookmark), over any bytes: a record either fails to decode with an
// error, or decodes into a value that is written out and read back as written.

#include "shared/model/JsonCoding.h"
#include "shared/model/ScanResult.h"
#include "shared/permissions/HomeBookmark.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

template<typename Record>
void readBack(std::string_view text)
{
    const DecodeResult<Record> decoded = decodeJsonText<Record>(text);
    if (!decoded)
        return;
    // Compared by their written form: a record may carry what its file does
    // not hold (an identity made anew on each read).
    const std::string written = encodeJsonText(decoded.value());
    const DecodeResult<Record> again = decodeJsonText<Record>(written);
    if (!again || encodeJsonText(again.value()) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readBack<ScanResult>(text);
    readBack<HomeBookmark>(text);
    return 0;
}
