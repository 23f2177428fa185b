// The browser opener's address rules, and that the desktop form starts the opener with the
// address as one argument of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/browser/Browser.h"
#include "platform/net/Reachability.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {
// The opener's mode, program and list of opened addresses belong to the browser namespace, not to
// a test object, so they outlive each test. The destructor puts back Record and "xdg-open", and it
// also runs when an ASSERT leaves a test early.
class BrowserTest : public test::TestWorld {
protected:
    BrowserTest() { browser::clearOpened(); }
    ~BrowserTest() override {
        browser::setMode(browser::Mode::Record);
        browser::setOpener("xdg-open");
        browser::clearOpened();
    }
};
}  // namespace

TEST_F(BrowserTest, OnlyWebAddressesWithAHostAreOpenedAndEachRefusalIsOneError) {
    struct Case {
        std::string address;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/channel", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"https://user@host:8080/x", true},
        {"https://[::1]:8080/", true},
        {std::string("https://example.com/") + std::string(1980, 'a'), true},  // exactly 2000 bytes
        {std::string("https://example.com/") + std::string(1981, 'a'), false},
        {"", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@/x", false},
        {"https://:80/", false},
        {"-https://example.com", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--x", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/$(reboot)", true},  // no shell: it is only text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 60));
        // Both records are emptied for each case, since the checks below expect exactly one
        // address or exactly one log line.
        log.clear();
        browser::clearOpened();
        EXPECT_EQ(browser::open(c.address), c.opens);
        if (c.opens) {
            EXPECT_EQ(browser::opened(), std::vector<std::string>{c.address});
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_TRUE(browser::opened().empty());
            // An ASSERT, because the lines below index the first entry.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
            EXPECT_EQ(log.lines()[0].text.rfind("Browser: refused to open \"", 0), 0u);
            EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos) << "control bytes are shown escaped";
        }
    }
}

TEST_F(BrowserTest, TheDesktopFormHandsTheAddressToTheOpenerAsOneArgument) {
    const auto out = data.path() / "args.txt";
    const auto script = data.path() / "opener.sh";
    {
        // The inner block closes the stream before the script is run: its text must be on disk,
        // and Linux refuses to execute a file still open for writing.
        std::ofstream f(script);
        f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    browser::setMode(browser::Mode::Launch);
    browser::setOpener(script.string());
    // A shell would split this at ";" and "&" and expand ${IFS} and the backticks, so it arrives
    // unchanged only if no shell reads it.
    const std::string address = "https://example.com/a;touch${IFS}x&b=`id`";
    ASSERT_TRUE(browser::open(address));
    // The opener runs on its own, so this polls for up to 200 x 10 ms = 2 s. The shell creates the
    // file before printf fills it, hence the further 50 ms before reading.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, address);

    browser::setOpener((data.path() / "no-such-opener").string());
    log.clear();
    EXPECT_FALSE(browser::open("https://example.com"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("could not start"), std::string::npos);
}

TEST_F(BrowserTest, ReachabilityFollowsTheSettingUnlessATestForcesIt) {
    const nlohmann::json old = Application::buildSettings();
    Application::setBuildSettings(nlohmann::json{{"networkReachable", false}});
    EXPECT_FALSE(net::reachable());
    // The setting still says false here, so a true answer can come only from the override.
    net::setReachableOverride(true);
    EXPECT_TRUE(net::reachable());
    net::setReachableOverride(std::nullopt);
    Application::setBuildSettings(nlohmann::json::object());
    EXPECT_TRUE(net::reachable()) << "absent: reachable";
    Application::setBuildSettings(old);
}
