#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliSupport.h"
#include "TestSupport.h"
#include "platform/RegFileCounterStore.h"
#include "protocol/Decoder.h"

namespace bpconf {
namespace {

namespace fs = std::filesystem;
using test::Cli;

std::string Stored(const test::TempDir& home) {
    return platform::RegFileCounterStore(test::CounterFile(home)).Read().text;
}

std::vector<std::string> JobFiles(const std::string& dir) {
    std::vector<std::string> files;
    if (!fs::exists(dir))
        return files;
    for (const auto& e : fs::directory_iterator(dir))
        files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The last line of the frames output that starts with the frame of a code.
std::string FrameOf(const std::string& out, const std::string& codeHex) {
    std::istringstream lines(out);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("1B 23 23 " + codeHex, 0) == 0)
            found = line;
    }
    return found;
}

// The dry run prints each message the run would send as one line of hex, and stores nothing; it
// needs no scheduler (there is none here) and creates no record.
TEST(CliFrames, EachMessageAsOneLineOfHexAndNothingStored) {
    test::TempDir home("cli");
    test::WriteCounter(home, "0001");
    const auto r = Cli("frames --set serial.month=202612", home);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(home / "bpconf"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 10);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "1D 45 43 01");
    EXPECT_EQ(FrameOf(r.out, "53 54 53 4E"),
              "1B 23 23 53 54 53 4E 0A 32 30 32 36 31 32 30 30 30 31");
    EXPECT_EQ(Stored(home), "0001");
}

// Each profile key reaches its control: the message it changes, as the decoder shows it (the
// bytes of every message are the protocol tests' business).
TEST(CliFrames, ProfileKeysReachTheirControls) {
    const struct {
        std::string sets;
        std::string message;  // the decoded message it gives ("" for a usage error)
    } cases[] = {
        {"codepage.send=yes", "SLAN 15"},
        {"codepage.send=on --set codepage=41", "SLAN 41"},
        {"density=39", "STDP 39"},
        {"'aging_time=$12C'", "BDIT 300"},
        {"'aging_time=\" 300\"'", "BDIT 300"},
        {"line_feed=0D", "LFCH 0D"},
        {"line_feed=0D --set line_feed.send=no", "LFCH 0A"},
        {"encryption=off", "EDCD 0"},
        {"black_mark_stop=false", "BLSP 0"},
        {"standby_time.send=yes", "SPTI 1800"},
        {"font=proportional", "CHTY 81"},
        {"sensor=' 2500 '", "SBCV 2500"},
        {"forced_connection=0", "BTLK 0"},
        {"baud_rate.send=1 --set baud_rate=230400", "SBDR 230400"},
        {"printer_name.send=yes --set printer_name=abc", "BTRN \"abc\""},
        {"serial.month=202701 --set serial.counter=5", "STSN \"2027010005\""},
        {"serial.month=202701 --set serial.counter=10000", "STSN \"20270110000\""},
        {"sensor=x", ""},  // the window would send 3000 for it
    };
    for (const auto& c : cases) {
        test::TempDir home("cli");
        const auto r = Cli("frames --printer Line1 --set " + c.sets, home);
        if (c.message.empty()) {
            EXPECT_EQ(r.status, 2) << c.sets;
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.sets << "\n" << r.err;
        std::string decoded;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            for (const auto& m : protocol::Decode(test::Bytes(line)))
                decoded += protocol::Describe(m) + "\n";
        }
        EXPECT_NE(decoded.find(c.message + "\n"), std::string::npos) << c.sets << "\n" << decoded;
    }
}

TEST(CliFrames, ChineseNameInTheChineseCodePage) {
    test::TempDir home("cli");
    const auto r = Cli("frames --set printer_name.send=yes --set printer_name=中文", home,
                       "LC_ALL=zh_CN.UTF-8");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FrameOf(r.out, "42 54 52 4E"), "1B 23 23 42 54 52 4E 04 D6 D0 CE C4");
}

// The printer name goes out in the code page of the locale variables; a name with characters
// that code page cannot hold is refused (the window would send '?' for them).
TEST(CliFrames, NameInTheCodePageOfTheLocaleVariables) {
    const struct {
        const char* env;
        const char* name;
        const char* frame;  // nullptr: refused
    } cases[] = {
        {"LC_ALL= LC_CTYPE= LANG=zh", "中文", "1B 23 23 42 54 52 4E 04 D6 D0 CE C4"},
        {"LC_ALL=ru_RU.UTF-8", "Принтер", "1B 23 23 42 54 52 4E 07 CF F0 E8 ED F2 E5 F0"},
        {"LC_ALL= LC_CTYPE=el_GR.UTF-8 LANG=ru_RU.UTF-8", "Ωμέγα",
         "1B 23 23 42 54 52 4E 05 D9 EC DD E3 E1"},
        {"LC_ALL= LC_CTYPE= LANG=en_US.UTF-8", "Café?", "1B 23 23 42 54 52 4E 05 43 61 66 E9 3F"},
        {"LC_ALL=zh_CN.UTF-8", "打印机😀", nullptr},
        {"LC_ALL=ru_RU.UTF-8", "Принтер Ω", nullptr},
        {"LC_ALL= LC_CTYPE= LANG=en_US.UTF-8", "Łódź", nullptr},
    };
    for (const auto& c : cases) {
        test::TempDir home("cli");
        const auto r = Cli(
            std::string("frames --set printer_name.send=yes --set 'printer_name=") + c.name + "'",
            home, c.env);
        if (c.frame == nullptr) {
            EXPECT_EQ(r.status, 2) << c.env;
            EXPECT_NE(r.err.find("characters this station's code page cannot hold"),
                      std::string::npos)
                << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.env << "\n" << r.err;
        EXPECT_EQ(FrameOf(r.out, "42 54 52 4E"), c.frame) << c.env;
    }
}

// Several profiles apply in order, and the --set assignments after them: a later key wins. A
// comment starts a line, or follows a value after a blank, never inside double quotes.
TEST(CliFrames, ProfilesInOrderThenSetsLaterWins) {
    test::TempDir home("cli");
    std::ofstream(home / "product.ini") << "; the product\n[settings]\ndensity = 12\n"
                                           "self_test.send = yes\nsensor.send = no\n";
    std::ofstream(home / "station.ini")
        << "# station 3\n[settings]\nserial.send = no   ; stamped at the end of the line\n"
           "density = 13 # the new paper\nprinter_name.send = yes\nprinter_name = \"P ; 3\"\n";
    std::ofstream(home / "pkg.bin", std::ios::binary) << std::string("\x01\x02\x03", 3);
    const auto r = Cli("frames --profile '" + (home / "product.ini") + "' --profile '" +
                           (home / "station.ini") + "' --set density=14 --package '" +
                           (home / "pkg.bin") + "'",
                       home);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "1D 45 43 01\n"
              "1B 23 23 53 54 44 50 0E\n"
              "1B 23 23 42 44 49 54 2C 01 00 00\n"
              "1B 23 23 4C 46 43 48 0A\n"
              "1B 23 23 45 44 43 44 01\n"
              "1B 23 23 42 4C 53 50 01\n"
              "1B 23 23 43 48 54 59 82\n"
              "1B 23 23 42 54 4C 4B 01\n"
              "1B 23 23 44 4C 53 46 03 00 01 02 03\n"
              "1B 23 23 42 54 52 4E 05 50 20 3B 20 33\n");
}

// An oversized package is refused before the first byte: nothing is printed, the box is.
TEST(CliFrames, OversizedPackageSendsNothing) {
    test::TempDir home("cli");
    std::ofstream(home / "big.bin", std::ios::binary) << std::string(4095, 'x');
    const auto r =
        Cli("frames --set self_test.send=yes --package '" + (home / "big.bin") + "'", home);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "警告: There is a problem updating files!!\n");
}

TEST(CliUsage, EveryUsageErrorExitsWith2AndSendsNothing) {
    test::TempDir home("cli");
    std::ofstream(home / "bad.ini") << "[settings]\nnot_a_key=1\n";
    std::ofstream(home / "typo.ini") << "[settings]\n\ndesnity=30\n";
    std::ofstream(home / "aging.ini") << "[settings]\naging_time=abc\n";
    std::ofstream(home / "outside.ini") << "density=1\n";
    // A name that would smuggle a serial-number command into the name message.
    std::ofstream(home / "smuggle.ini") << "[settings]\nprinter_name=A\x1B##STSN\n";
    std::ofstream(home / "huge.ini") << "[settings]\n" << std::string(1100000, ';') << "\n";
    // A line's address with a typing error, and a password that must never be printed.
    std::ofstream(home / "line.ini") << "[line]\ndatabase=postgresq://bpconf:s3cret@line-db/x\n";
    ASSERT_EQ(std::system(("mkfifo '" + (home / "fifo") + "'").c_str()), 0);
    const std::string jobs = home / "jobs";
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"fly", "unknown command fly"},
        {"run --bogus", "unknown option --bogus"},
        {"run --printer", "--printer needs a value"},
        {"run --set density", "--set density: expected KEY=VALUE"},
        {"run --set colour=red", "--set colour=red: unknown key 'colour'"},
        {"run --set density=40", "bad value for density: '40'"},
        {"run --set codepage=01", "bad value for codepage: '01'"},
        {"run --set line_feed=0C", "bad value for line_feed: '0C'"},
        {"run --set font=bold", "bad value for font: 'bold'"},
        {"run --set baud_rate=300", "bad value for baud_rate: '300'"},
        {"run --set encryption=maybe", "bad value for encryption: 'maybe'"},
        {"run --set aging_time=12345678901234567", "bad value for aging_time"},
        {"run --set printer_name=abcdefghijklmnopq", "bad value for printer_name"},
        {"run --set serial.counter=12a", "bad value for serial.counter: '12a'"},
        {"run --set serial.counter=2147483648", "bad value for serial.counter: '2147483648'"},
        {"run --set serial.counter=", "bad value for serial.counter: ''"},
        {"run --set sensor=x", "bad value for sensor: 'x' (a whole number of millivolts"},
        {"run --set sensor=70000", "bad value for sensor: '70000'"},
        {"run --set aging_time=-1", "bad value for aging_time: '-1'"},
        {"run --set standby_time=soon", "bad value for standby_time: 'soon'"},
        {"run --set serial.month=2026-12", "bad value for serial.month"},
        {"run --language german", "--language takes chinese or english"},
        {"run --profile '" + (home / "missing.ini") + "'", "cannot read profile"},
        {"run --profile '" + (home / "bad.ini") + "'", "bad.ini:2: unknown key 'not_a_key'"},
        {"run --profile '" + (home / "typo.ini") + "'",
         "typo.ini:3: unknown key 'desnity'; the nearest known key is density"},
        {"run --profile '" + (home / "aging.ini") + "'",
         "aging.ini:2: bad value for aging_time: 'abc' (a whole number of seconds"},
        {"run --profile '" + (home / "outside.ini") + "'",
         "outside.ini:1: density stands outside [settings] and [line]"},
        {"run --package '" + (home / "missing.bin") + "'", "Cannot open file"},
        {"run --port ''", "--port needs a name"},
        {"frames --printer A", "frames takes one target"},
        {"send", "send takes one FILE"},
        {"send --printer A x.bin", "send takes one target"},
        {"run --profile /dev/zero", "cannot read profile /dev/zero: not a regular file"},
        {"run --profile '" + (home / "fifo") + "'", "not a regular file"},
        {"run --profile '" + (home / "huge.ini") + "'", "file too large"},
        {"run --package '" + (home / "fifo") + "'", "Cannot open file"},
        {"send '" + (home / "fifo") + "'", "Cannot open file"},
        {"run --profile '" + (home / "smuggle.ini") + "'",
         "bad value for printer_name: 'A<1B>##STSN' (a control character inside the name)"},
        {"run --job-timeout soon", "--job-timeout (or BPCONF_JOB_TIMEOUT) takes seconds"},
        {"run --job-timeout -0", "takes seconds from 1 to 86400 (every job is followed), not '-0'"},
        {"run --job-timeout 0", "takes seconds from 1 to 86400 (every job is followed), not '0'"},
        {"run --job-timeout ''", "takes seconds from 1 to 86400 (every job is followed), not ''"},
        {"run --capture X --capture X", "the target X is named twice"},
        {"run --profile '" + (home / "line.ini") + "'",
         "the line's database address 'postgresq://bpconf:***@line-db/x' is not a PostgreSQL "
         "address"},
    };
    // A usage error never loads the counter, let alone writes it.
    test::WriteCounter(home, "abc");
    const std::string counterBefore = test::Slurp(test::CounterFile(home));
    for (const auto& c : cases) {
        // The capture printer goes right after the command, so a missing value stays missing.
        const auto space = c.args.find(' ');
        const std::string command = c.args.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : c.args.substr(space);
        const auto r = Cli(command + " --capture '" + jobs + "'" + rest, home);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        // One line, and where to read more.
        EXPECT_EQ(r.err.rfind("bpconf-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n') + 1, r.err.rfind("see bpconf-cli --help\n")) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_TRUE(JobFiles(jobs).empty()) << c.args;
        EXPECT_EQ(test::Slurp(test::CounterFile(home)), counterBefore) << c.args;
    }
}

// What a user tries first: the usage is asked for, not an error; the version names the program.
TEST(CliUsage, HelpAndVersionOnStandardOutputExit0) {
    test::TempDir home("cli");
    const auto noCommand = Cli("", home);
    EXPECT_EQ(noCommand.status, 2);
    EXPECT_TRUE(noCommand.out.empty());
    for (const char* ask : {"--help", "-h", "help"}) {
        const auto r = Cli(ask, home);
        EXPECT_EQ(r.status, 0) << ask;
        EXPECT_EQ(r.out, noCommand.err + "  --help  --version\n") << ask;
        EXPECT_TRUE(r.err.empty()) << ask;
    }
    const auto r = Cli("--version", home);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bpconf-cli " BPCONF_VERSION "\n");
}

TEST(CliRun, StatusLinesWithTheProgressAndTheJobs) {
    test::TempDir home("cli");
    test::WriteCounter(home, "0041");
    const std::string jobs = home / "jobs";
    auto r = Cli("run --no-pacing --capture '" + jobs + "' --set serial.month=202612", home);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "[1/20] Start the update....");
    EXPECT_NE(r.out.find("[5/20] Aging time:300s\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.rfind("[20/20]")), "[20/20] End of update \n");
    ASSERT_EQ(JobFiles(jobs).size(), 10u);
    EXPECT_EQ(test::Slurp(JobFiles(jobs)[7]), std::string("\x1B##STSN\x0A"
                                                          "2026120041"));
    EXPECT_EQ(Stored(home), "0042");
}

// The operator's number in a run on several printers: the first printer stamps it, the next the
// number after it, whichever reaches its stamp first; the same numbers again are on units and
// reach none of them.
TEST(CliRun, OperatorsNumberOnSeveralPrintersInTheirOrder) {
    test::TempDir home("cli");
    test::WriteCounter(home, "0007");
    const std::string targets = " --capture '" + (home / "a") + "' --capture '" + (home / "b") +
                                "' --capture '" + (home / "c") + "'";
    const std::string run = "run --no-pacing --set serial.month=202612 --set serial.counter=0040";
    const auto stamped = [&home] {
        std::vector<std::map<std::string, int>> serials;
        for (const char* dir : {"a", "b", "c"})
            serials.push_back(test::StampedSerials(home / dir));
        return serials;
    };
    const std::vector<std::map<std::string, int>> first = {
        {{"2026120040", 1}}, {{"2026120041", 1}}, {{"2026120042", 1}}};
    auto r = Cli(run + targets, home);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(stamped(), first);
    EXPECT_EQ(Stored(home), "0043");

    r = Cli(run + targets, home);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("--reuse-serial stamps 2026120042 on this unit as well"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(stamped(), first);
    EXPECT_EQ(Stored(home), "0043");
}

TEST(CliRun, ChineseStatusLinesUnderAChineseLocale) {
    test::TempDir home("cli");
    const auto r =
        Cli("run --no-pacing --capture '" + (home / "jobs") + "'", home, "LC_ALL=zh_CN.UTF-8");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "[1/20] 启动更新....");
    EXPECT_EQ(r.out.substr(r.out.rfind("[20/20]")), "[20/20] 更新结束\n");
}

TEST(CliRun, ExitStatusOfEveryEnd) {
    test::TempDir home("cli");
    const std::string jobs = home / "jobs";
    std::ofstream(home / "big.bin", std::ios::binary) << std::string(4095, 'x');
    const struct {
        std::string args;
        int status;
        std::size_t jobs;  // how many more reached the capture printer
    } cases[] = {
        {"run --no-pacing --printer bpconf-capture", 0, 10},
        {"run --no-pacing --printer bpconf-capture --set standby_time.send=yes"
         " --set standby_time=soon",
         2, 0},
        {"run --no-pacing --printer bpconf-capture --set self_test.send=yes --package '" +
             (home / "big.bin") + "'",
         1, 0},
        {"run --no-pacing --printer NoSuchPrinter", 3, 0},
        {"run --no-pacing --port '" + (home / "no-such-port") + "' --set self_test.send=yes", 3, 0},
    };
    std::size_t total = 0;
    for (const auto& c : cases) {
        const auto r = Cli(c.args, home, "BPCONF_CAPTURE_DIR='" + jobs + "'");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        total += c.jobs;
        EXPECT_EQ(JobFiles(jobs).size(), total) << c.args;
    }
}

TEST(CliRun, CapturePrinterNamedByTheEnvironmentIsListedAndReachable) {
    test::TempDir home("cli");
    const std::string jobs = home / "jobs";
    // No scheduler at all: the capture printer is still there, and the missing spooler is told.
    const std::string env = "BPCONF_CAPTURE_DIR='" + jobs + "' CUPS_SERVER=/nonexistent/cups.sock";
    const auto listed = Cli("printers", home, env);
    EXPECT_EQ(listed.status, 3);
    EXPECT_EQ(listed.out, "* bpconf-capture\n");
    EXPECT_EQ(listed.err,
              "bpconf-cli: the printer list is incomplete: error 1722: the print "
              "spooler cannot be reached\n");
    EXPECT_EQ(Cli("run --no-pacing --printer bpconf-capture", home, env).status, 0);
    EXPECT_EQ(JobFiles(jobs).size(), 10u);
}

// Without a folder for the counter the tool keeps none, says so, and sends nothing; it never
// writes a counter into the folder it was started from.
TEST(CliRun, NoCounterWithoutAHomeFolder) {
    test::TempDir home("cli");
    const std::string jobs = home / "jobs";
    for (const char* env : {"XDG_CONFIG_HOME= HOME=", "XDG_CONFIG_HOME=relative HOME=/root"}) {
        const auto r = Cli("run --no-pacing --capture '" + jobs + "'", home, env);
        EXPECT_EQ(r.status, 1) << env;
        EXPECT_NE(r.err.find("cannot be read: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Nothing was sent"), std::string::npos) << r.err;
        EXPECT_TRUE(JobFiles(jobs).empty()) << env;
        // The tool runs in the test's folder: nothing was written there.
        EXPECT_FALSE(fs::exists("kelvor")) << env;
        EXPECT_FALSE(fs::exists("relative")) << env;
    }
}

TEST(CliSend, PackageUnchangedAsOneJob) {
    test::TempDir home("cli");
    const std::string jobs = home / "jobs";
    const std::string bytes("\x1B\x40\x00test\x0A", 7);
    std::ofstream(home / "t.bin", std::ios::binary) << bytes;
    auto r = Cli("send --capture '" + jobs + "' '" + (home / "t.bin") + "'", home);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(JobFiles(jobs).size(), 1u);
    EXPECT_EQ(test::Slurp(JobFiles(jobs)[0]), bytes);
    // Without a spooler to reach the test print says so: 1722, not an unknown printer (1801).
    r = Cli("send --printer NoSuchPrinter '" + (home / "t.bin") + "'", home);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "打印机监控升级工具: error 1722\n");
    r = Cli("send '" + (home / "none.bin") + "'", home);
    EXPECT_EQ(r.status, 2);
}

TEST(CliDecode, JobsOfAFullRunGiveBackTheSettings) {
    test::TempDir home("cli");
    const std::string jobs = home / "jobs";
    const auto r = Cli("run --no-pacing --capture '" + jobs +
                           "' --set density=7 --set aging_time=60 --set line_feed=0D"
                           " --set encryption=off --set serial.month=202701 --set sensor=2500"
                           " --set baud_rate.send=yes --set baud_rate=9600"
                           " --set printer_name.send=yes --set printer_name=Station-3",
                       home);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string files;
    for (const auto& f : JobFiles(jobs))
        files += " '" + f + "'";
    const auto d = Cli("decode" + files, home);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out,
              "OPEN\nSTDP 7\nBDIT 60\nLFCH 0D\nEDCD 0\nBLSP 1\nCHTY 82\n"
              "STSN \"2027010001\"\nSBCV 2500\nBTLK 1\nSBDR 9600\nBTRN \"Station-3\"\n");
}

}  // namespace
}  // namespace bpconf
