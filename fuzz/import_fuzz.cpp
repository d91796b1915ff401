// Any bytes as a file to import, as CSV (behind the export's header row, a
// byte choosing which) or as text: the import either fails with a message
// and no cards, or gives whole records, never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exchange/card_csv.h"
#include "exchange/import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size && data[0] % 2) text = std::string(card_csv_header) + "\r\n" + text.substr(1);
    CardImport result = cards_from_import_file(text, "24.05.1993");
    if (!result.error.empty() && !result.records.empty()) std::abort();
    if (result.records.size() % card_record_size != 0) std::abort();
    return 0;
}
