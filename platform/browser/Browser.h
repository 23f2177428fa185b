#pragma once
// Opens a web address in the system's browser.
//
// Only "https://" and "http://" addresses with a host are opened, of at most 2000 bytes,
// without spaces, control characters or NUL; anything else is refused with one error line
// naming it, and nothing is started. The desktop hands the address to the system's opener
// as one argument of its own (no shell ever sees it) and does not wait for it; headless
// (the default) starts nothing and records the address, which tests read.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zav::browser {

enum class Mode { Record, Launch };

// True when the address was accepted and handed on (recorded, or the opener started).
bool open(std::string_view address);
// Why an address is refused, or nothing when it may be opened.
std::optional<std::string> refusal(std::string_view address);

void setMode(Mode mode);
Mode mode();
// The program that opens addresses in Launch mode ("xdg-open"); tests point it elsewhere.
void setOpener(std::string program);
// Addresses accepted since the last clear, in order.
const std::vector<std::string>& opened();
void clearOpened();

}  // namespace zav::browser
