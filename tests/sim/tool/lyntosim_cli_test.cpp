// lyntosim's command line and report.
#include "sim/tool/lyntosim_cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lyntosim {
namespace {

// Wraps ParseCommandLine so each test can pass a braced list of words, which builds the vector in
// place.
CliCommand Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// Commands that take no count leave call at kOpen and count at 0. "fail open" with no count gives
// count 1. "fail notify 0" shows that a count of 0 is allowed for fail, although
// MistakesAreExplained refuses "burst 0". The largest accepted count is 1000000; 1000001 is
// refused.
TEST(Cli, ValidCommands) {
  struct Case {
    std::vector<std::string> args;
    ControlRequest request;
  };
  const Case cases[] = {
      {{"plug"}, {Command::kPlug, FaultCall::kOpen, 0}},
      {{"unplug"}, {Command::kUnplug, FaultCall::kOpen, 0}},
      {{"status"}, {Command::kStatus, FaultCall::kOpen, 0}},
      {{"fail", "open"}, {Command::kFail, FaultCall::kOpen, 1}},
      {{"fail", "notify", "0"}, {Command::kFail, FaultCall::kNotify, 0}},
      {{"fail", "setstream", "2"}, {Command::kFail, FaultCall::kSetStream, 2}},
      {{"fail", "stream", "1000000"}, {Command::kFail, FaultCall::kStream, 1000000}},
      {{"burst", "10000"}, {Command::kBurst, FaultCall::kOpen, 10000}},
  };
  for (const Case& c : cases) {
    const CliCommand command = Parse(c.args);
    // ASSERT rather than EXPECT: without a request the lines below would dereference an empty
    // request, so the test stops and prints the case's first word with the parser's error.
    ASSERT_TRUE(command.request) << c.args[0] << ": " << command.error;
    EXPECT_EQ(command.request->command, c.request.command);
    EXPECT_EQ(command.request->call, c.request.call);
    EXPECT_EQ(command.request->count, c.request.count);
  }
}

// The trace argument arrives as UTF-8 bytes and must come back as the matching UTF-16 code unit in
// tracePath. The word "off" gives an empty tracePath, which is how a stop request is told apart
// from a start.
TEST(Cli, TraceFileOrOff) {
  const CliCommand on = Parse({"trace", "\xE8\xBD\xA8.vcd"});
  ASSERT_TRUE(on.request) << on.error;
  EXPECT_EQ(on.request->command, Command::kTrace);
  EXPECT_EQ(on.request->tracePath, u"\u8F68.vcd");
  const CliCommand off = Parse({"trace", "off"});
  ASSERT_TRUE(off.request) << off.error;
  EXPECT_EQ(off.request->command, Command::kTrace);
  EXPECT_TRUE(off.request->tracePath.empty());
}

// "off" only clears the path for "flash image". For "flash load" it is kept as a literal file
// name, as the fourth case shows.
TEST(Cli, FlashRequests) {
  struct Case {
    std::vector<std::string> args;
    Command command;
    std::u16string path;
  };
  const Case cases[] = {
      {{"flash", "image", "\xC3\xA9.bin"}, Command::kFlashImage, u"\u00E9.bin"},
      {{"flash", "image", "off"}, Command::kFlashImage, u""},
      {{"flash", "dump", "d.bin"}, Command::kFlashDump, u"d.bin"},
      {{"flash", "load", "off"}, Command::kFlashLoad, u"off"},
  };
  for (const Case& c : cases) {
    const CliCommand command = Parse(c.args);
    // c.args[2] exists in every case here, since each has three words.
    ASSERT_TRUE(command.request) << c.args[2] << ": " << command.error;
    EXPECT_EQ(command.request->command, c.command);
    EXPECT_EQ(command.request->flashPath, c.path);
  }
}

// flashTimeRefused replaces the image line with a "not started" line. A default ImageStatus
// reports "none". The bool after the state is what separates "in sync" from "out of sync: writing
// it failed" for a writable image. The last field is the size quoted only by kWrongSize, for
// example 1000 bytes against the required 1048576.
TEST(Cli, ReportShowsTheFlashImage) {
  struct Case {
    ImageStatus image;
    bool timeRefused;
    const char* line;
  };
  // Each expected line is found with find, so the writing-failed case checks only the start of its
  // line.
  const Case cases[] = {
      {{}, false, "flash image: none (contents kept in memory only)\n"},
      {{ImageState::kWritable, true, u"C:\\f.bin", 0}, false, "flash image: C:\\f.bin (in sync)\n"},
      {{ImageState::kWritable, false, u"C:\\f.bin", 0},
       false,
       "flash image: C:\\f.bin (out of sync: writing it failed"},
      {{ImageState::kReadOnly, false, u"C:\\f.bin", 0},
       false,
       "flash image: C:\\f.bin (read-only; out of sync: changes kept in memory only)\n"},
      {{ImageState::kWrongSize, false, u"C:\\f.bin", 1000},
       false,
       "flash image: refused: C:\\f.bin is 1000 bytes, not 1048576; the flash did not start\n"},
      {{ImageState::kCannotOpen, false, u"C:\\d", 0},
       false,
       "flash image: refused: C:\\d cannot be read or created; the flash did not start\n"},
      {{},
       true,
       "flash: not started: LYNTOX_SIM_FLASH_TIME in the program's environment was refused\n"},
  };
  for (const Case& c : cases) {
    ControlReply reply;
    reply.status.adapter.image = c.image;
    reply.status.adapter.flashTimeRefused = c.timeRefused;
    // The request is a plain status query, so the text is the report alone and has no action
    // sentence.
    const std::string text = FormatReply({Command::kStatus, FaultCall::kOpen, 0}, reply);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\nin:\n" << text;
  }
  // With the loopback target the report must not contain the word "flash" anywhere, not even a
  // "none" image line.
  ControlReply loopback;
  loopback.status.adapter.target = TargetKind::kLoopback;
  EXPECT_EQ(FormatReply({Command::kStatus}, loopback).find("flash"), std::string::npos);
}

// With a single program a dump goes to the given path. With several programs each dump path gets
// the process id before the extension, so C:\d.bin becomes C:\d.20.bin for process 20. A load
// reads the one given path in every process.
TEST(Cli, FlashFileFailuresNameTheFileAndEachProgram) {
  ControlRequest dump{Command::kFlashDump};
  dump.flashPath = u"C:\\d.bin";
  // A default ControlReply carries no file error, so ok stands for a program that did its part.
  ControlReply ok, full, small;
  ok.status.processId = 10;
  full.status.processId = 20;
  full.file = {ImageError::kCannotWrite, 0};
  // One successful program yields no failure lines, and its report names the file that was
  // written.
  EXPECT_TRUE(FileFailureLines(dump, std::vector<ControlReply>{ok}).empty());
  EXPECT_NE(FormatReplies(dump, std::vector<ControlReply>{ok})
                .find("Flash contents written to C:\\d.bin."),
            std::string::npos);
  // Several programs: each its own dump file.
  const auto lines = FileFailureLines(dump, std::vector<ControlReply>{ok, full});
  // Only process 20 failed, so the list has exactly one line; ok contributes nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "LYNTOX.DLL in process 20: C:\\d.20.bin cannot be written; nothing was changed.");

  ControlRequest load{Command::kFlashLoad};
  load.flashPath = u"C:\\l.bin";
  small.status.processId = 30;
  small.file = {ImageError::kWrongSize, 4096};
  // The failing reply comes first here, and the size it reports (4096) is quoted against the exact
  // size an image needs.
  const auto loadLines = FileFailureLines(load, std::vector<ControlReply>{small, ok});
  ASSERT_EQ(loadLines.size(), 1u);
  EXPECT_EQ(loadLines[0],
            "LYNTOX.DLL in process 30: C:\\l.bin is 4096 bytes; a flash image is exactly 1048576 "
            "bytes; nothing was changed.");
  ControlReply none;
  none.file = {ImageError::kNoFlash, 0};
  // kNoFlash means no program had a flash target, and the line points to LYNTOX_SIM_TARGET as the
  // setting to change.
  EXPECT_NE(FileFailureLines(load, std::vector<ControlReply>{none})[0].find("LYNTOX_SIM_TARGET"),
            std::string::npos);
}

// The TraceStatus fields are, in order, active, path, transfers, SCK rate and error, as the cases
// show. Any error other than kNone takes over the line. An inactive trace with no error still
// reports how many transfers its last file holds. kBadRate gives the accepted range of 1000 to
// 50000000 Hz.
TEST(Cli, ReportShowsTheTrace) {
  struct Case {
    TraceStatus trace;
    const char* line;
  };
  const Case cases[] = {
      {{}, "trace: off\n"},
      {{true, u"C:\\t.vcd", 2, 2'000'000, TraceError::kNone},
       "trace: writing C:\\t.vcd (2 transfers, SCK 2000000 Hz)\n"},
      {{false, u"C:\\t.vcd", 2, 2'000'000, TraceError::kNone},
       "trace: off (C:\\t.vcd holds 2 transfers)\n"},
      {{false, u"C:\\no\\t.vcd", 0, 2'000'000, TraceError::kCannotCreate},
       "trace: not written: cannot create C:\\no\\t.vcd\n"},
      {{false, u"C:\\t.vcd", 7, 2'000'000, TraceError::kWriteFailed},
       "trace: stopped: writing C:\\t.vcd failed (disk full?); it holds 7 transfers\n"},
      {{false, u"C:\\t.vcd", 0, 0, TraceError::kBadRate},
       "trace: not possible: LYNTOX_SIM_TRACE_SCK_HZ in the program's environment is not a "
       "whole number of hertz from 1000 to 50000000\n"},
  };
  for (const Case& c : cases) {
    ControlReply reply;
    reply.status.trace = c.trace;
    const std::string text = FormatReply({Command::kStatus, FaultCall::kOpen, 0}, reply);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\nin:\n" << text;
  }
  // A start request is a trace request with a path. Whether it worked is read only from the
  // reply's trace.active: false gives "could not be started", and true gives "Recording".
  ControlRequest start{Command::kTrace, FaultCall::kOpen, 0};
  start.tracePath = u"C:\\t.vcd";
  ControlReply reply;
  EXPECT_NE(FormatReply(start, reply).find("could not be started"), std::string::npos);
  reply.status.trace.active = true;
  EXPECT_NE(FormatReply(start, reply).find("Recording"), std::string::npos);
}

// Every help spelling, including the Windows-style "/?", sets help rather than producing a
// request.
TEST(Cli, Help) {
  for (const char* word : {"--help", "-h", "/?", "help"}) EXPECT_TRUE(Parse({word}).help);
  const std::string help = HelpText();
  for (const char* word :
       {"plug", "unplug", "status", "fail", "burst", "trace", "LYNTOX_SIM_CHANNEL"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

// A bad command line must yield neither a request nor help, and its error must point to "lyntosim
// --help". The cases cover missing, extra, empty and malformed words. Counts that are negative,
// carry trailing text, exceed 1000000 or overflow 32 bits are refused. A path byte that is not
// valid UTF-8 is refused. A path of kMaxTracePath / 2 + 1 characters is refused, for trace and
// flash paths alike.
TEST(Cli, MistakesAreExplained) {
  const std::vector<std::string> bad[] = {
      {},
      {"frobnicate"},
      {"plug", "now"},
      {"fail"},
      {"fail", "close"},
      {"fail", "open", "-1"},
      {"fail", "open", "1x"},
      {"fail", "open", ""},
      {"fail", "open", "1000001"},
      {"fail", "open", "99999999999"},
      {"fail", "open", "1", "2"},
      {"burst"},
      {"burst", "0"},
      {"burst", "ten"},
      {"trace"},
      {"trace", ""},
      {"trace", "a.vcd", "b.vcd"},
      {"trace", "\xFF.vcd"},
      {"trace", std::string(kMaxTracePath / 2 + 1, 'x')},
      {"flash"},
      {"flash", "image"},
      {"flash", "dump", ""},
      {"flash", "load", "a.bin", "b.bin"},
      {"flash", "erase", "a.bin"},
      {"flash", "dump", "\xFF.bin"},
      {"flash", "load", std::string(kMaxTracePath / 2 + 1, 'x')},
  };
  for (const auto& args : bad) {
    const CliCommand command = Parse(args);
    EXPECT_FALSE(command.request);
    EXPECT_FALSE(command.help);
    EXPECT_NE(command.error.find("lyntosim --help"), std::string::npos);
  }
}

// Each exit status number must appear in the help next to the start of its meaning.
TEST(Cli, HelpNamesEveryExitStatus) {
  const std::string help = HelpText();
  for (const char* status : {"0 done", "1 bad command line", "2 no program", "3 the trace",
                             "4 refused", "5 a flash request"}) {
    EXPECT_NE(help.find(status), std::string::npos) << status;
  }
}

// For several programs the action sentence comes once, at the top. Each process then gets its own
// status block, and a blank line separates the blocks.
TEST(Cli, ReportOfSeveralPrograms) {
  ControlReply first, second;
  // A non-zero changes makes the report state the action; zero gives the "already" wording shown
  // in ReportShowsState.
  first.changes = second.changes = 1;
  first.status.processId = 10;
  second.status.processId = 20;
  const ControlReply replies[] = {first, second};
  const std::string text = FormatReplies({Command::kUnplug}, replies);
  // Position 0 means the text starts with the action line, followed at once by the first process's
  // block.
  EXPECT_EQ(text.find("Adapter pulled out.\nprocess: 10\n"), 0u) << text;
  // Searching from position 1 finds any second copy of the action sentence.
  EXPECT_EQ(text.find("Adapter pulled out.", 1), std::string::npos) << "said twice:\n" << text;
  EXPECT_NE(text.find("\n\nprocess: 20\nplugged: no\n"), std::string::npos) << text;
  // With exactly one reply, FormatReplies must give the same text as FormatReply.
  EXPECT_EQ(FormatReplies({Command::kStatus}, std::span<const ControlReply>(replies, 1)),
            FormatReply({Command::kStatus}, first));
}

// Each program names its own file; the first line sums up how the start went.
TEST(Cli, TraceOfSeveralPrograms) {
  // Two programs started or not, in every combination. Only the opening line depends on how many
  // started.
  struct Case {
    bool firstStarted, secondStarted;
    const char* action;
  };
  const Case cases[] = {
      {true, true, "Recording transfers, each program in a file of its own.\n"},
      {true, false, "The trace could not be started in every program; see their trace lines.\n"},
      {false, true, "The trace could not be started in every program; see their trace lines.\n"},
      {false, false, "The trace could not be started.\n"},
  };
  ControlRequest start{Command::kTrace, FaultCall::kOpen, 0};
  start.tracePath = u"C:\\t.vcd";
  for (const Case& c : cases) {
    ControlReply first, second;
    first.status.processId = 10;
    // Each program reports its own file, with its process id before the extension.
    first.status.trace = {c.firstStarted, u"C:\\t.10.vcd", 0, 2'000'000,
                          c.firstStarted ? TraceError::kNone : TraceError::kCannotCreate};
    second.status.processId = 20;
    second.status.trace = {c.secondStarted, u"C:\\t.20.vcd", 0, 2'000'000,
                           c.secondStarted ? TraceError::kNone : TraceError::kCannotCreate};
    const ControlReply replies[] = {first, second};
    const std::string text = FormatReplies(start, replies);
    EXPECT_EQ(text.find(c.action), 0u) << text;
    // Locates each process's block and the first trace line after it. The file checks can then
    // tell that t.10.vcd is reported inside the first block, before the second block begins.
    const std::size_t firstBlock = text.find("process: 10\n");
    const std::size_t firstTrace = text.find("trace: ", firstBlock);
    const std::size_t secondBlock = text.find("process: 20\n");
    const std::size_t secondTrace = text.find("trace: ", secondBlock);
    ASSERT_LT(firstTrace, secondBlock) << text;
    ASSERT_NE(secondTrace, std::string::npos) << text;
    EXPECT_NE(text.find("t.10.vcd", firstTrace), std::string::npos);
    EXPECT_LT(text.find("t.10.vcd", firstTrace), secondBlock) << text;
    EXPECT_NE(text.find("t.20.vcd", secondTrace), std::string::npos) << text;
  }
  // A trace request without a path is a stop. Default replies carry process id 0, which is why the
  // first block reads "process: 0".
  ControlRequest stop{Command::kTrace, FaultCall::kOpen, 0};
  const ControlReply stopped[] = {ControlReply{}, ControlReply{}};
  EXPECT_EQ(FormatReplies(stop, stopped).find("Trace stopped.\nprocess: 0\n"), 0u);
}

// notify holds registered, pending, delivered and failed, in that order. 999990 pending plus the
// burst's 1000 would reach 1000990, above the limit of 1000000, so the burst is refused. The whole
// explanation must fit on one line.
TEST(Cli, RefusalIsOneLineWithThePendingCount) {
  StatusReport status;
  status.processId = 1234;
  status.adapter.plugged = true;
  status.notify = {true, 999'990, 10, 0};
  const std::string line = QueueFullMessage({Command::kBurst, FaultCall::kOpen, 1000}, status);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  for (const char* part : {"999990 events are still pending in process 1234", "would add 1000",
                           "at most 1000000", "nothing was changed"}) {
    EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;
  }
}

// failuresPending lists its counts in the order open, notify, setstream, stream, as the expected
// line shows. "open: no" and "target: flash" are what this reply reports for fields the test never
// sets.
TEST(Cli, ReportShowsState) {
  ControlReply reply;
  reply.changes = 1;
  reply.status.processId = 77;
  reply.status.adapter.plugged = true;
  reply.status.adapter.bitOrder = BitOrder::kLsbFirst;
  reply.status.adapter.transfers = 3;
  reply.status.adapter.bytesMoved = 12;
  reply.status.adapter.failuresPending = {2, 0, 0, 1};
  // Only three values are given, so the failed count is 0, and the report leaves out any mention
  // of failed deliveries.
  reply.status.notify = {true, 0, 5};
  const std::string text = FormatReply({Command::kPlug, FaultCall::kOpen, 0}, reply);
  for (const char* line : {"Adapter plugged in.\n", "process: 77\n", "plugged: yes\n", "open: no\n",
                           "target: flash\n", "bit order: LSB first\n", "transfers: 3 (12 bytes)\n",
                           "notify routine: registered, 0 events pending, 5 delivered\n",
                           "failures pending: open 2, notify 0, setstream 0, stream 1\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  EXPECT_EQ(text.find("failed"), std::string::npos) << "no failed deliveries to mention";
  // With no changes the plug is reported as having been "already" done. A non-zero failed count
  // adds ", 2 failed" to the notify line.
  reply.changes = 0;
  reply.status.notify.failed = 2;
  const std::string again = FormatReply({Command::kPlug, FaultCall::kOpen, 0}, reply);
  EXPECT_NE(again.find("already"), std::string::npos);
  EXPECT_NE(again.find("notify routine: registered, 0 events pending, 5 delivered, 2 failed\n"),
            std::string::npos)
      << again;
}

}  // namespace
}  // namespace lyntosim

namespace lyntosim {
namespace {

// Only kDone and kQueueFull outcomes carry a reply. Its notify state has 999999 events pending, so
// a queue-full message can quote that number against the request's count.
HolderOutcome Outcome(std::uint32_t processId, HolderResult result) {
  HolderOutcome outcome{processId, result, std::nullopt};
  if (result == HolderResult::kDone || result == HolderResult::kQueueFull) {
    outcome.reply = ControlReply{};
    outcome.reply->status.processId = processId;
    outcome.reply->status.notify = {true, 999'999, 0, 0};
  }
  return outcome;
}

// Builds a round that reached holders, with a 5000 ms timeout that the failure messages quote.
// replies collects only the kDone holders, in holder order.
ClientResult Round(std::vector<HolderOutcome> holders) {
  ClientResult result;
  result.error = ClientError::kHolders;
  result.timeoutMs = 5000;
  result.holders = std::move(holders);
  for (const HolderOutcome& o : result.holders) {
    if (o.result == HolderResult::kDone) result.replies.push_back(*o.reply);
  }
  return result;
}

// How lyntosim words a round that did not reach every program, and its exit
// status: each program that did not carry the request out is named, and
// with several the last line says which did and which did not.
TEST(Cli, RoundFailuresNameEachProgram) {
  // The burst count of 2 is the "would add 2" in the queue-full case.
  const ControlRequest burst{Command::kBurst, FaultCall::kOpen, 2};
  const struct {
    std::vector<HolderOutcome> holders;
    std::vector<std::string> lines;  // a part of each line, in order
    int exitStatus;
  } cases[] = {
      {{Outcome(7, HolderResult::kNotTaken)},
       {"process 7 did not take the request within 5000 ms; it was withdrawn"},
       kExitUnreachable},
      {{Outcome(7, HolderResult::kNotFinished)},
       {"took the request but did not finish it within 5000 ms; it will still be carried out"},
       kExitUnreachable},
      {{Outcome(7, HolderResult::kStillBusy)},
       {"still busy with an earlier request"},
       kExitUnreachable},
      {{Outcome(7, HolderResult::kFailed)},
       {"process 7 could not carry out the request"},
       kExitRefused},
      {{Outcome(7, HolderResult::kQueueFull)},
       {"999999 events are still pending in process 7, and this would add 2"},
       kExitRefused},
      {{Outcome(1, HolderResult::kDone), Outcome(2, HolderResult::kNotTaken),
        Outcome(3, HolderResult::kDone), Outcome(4, HolderResult::kEnded)},
       {"process 2 did not take", "Process 4 ended before it answered",
        "Carried out in processes 1, 3; not in processes 2, 4."},
       kExitUnreachable},
      {{Outcome(1, HolderResult::kDone), Outcome(2, HolderResult::kFailed)},
       {"process 2 could not", "Carried out in process 1; not in process 2."},
       kExitRefused},
      {{Outcome(1, HolderResult::kLost), Outcome(2, HolderResult::kBadReply)},
       {"channel of process 1", "process 2 gave an answer that makes no sense",
        "Not carried out in any of processes 1, 2."},
       kExitUnreachable},
  };
  // Each case must produce exactly its expected lines, in order, and each line must be a single
  // line. In the cases here, kFailed and kQueueFull map to kExitRefused and every other failure
  // maps to kExitUnreachable. Mixing kDone with kFailed still gives kExitRefused.
  for (const auto& c : cases) {
    const ClientResult result = Round(c.holders);
    const std::vector<std::string> lines = FailureLines(burst, result);
    // The first expected part labels the case if the count of lines differs.
    ASSERT_EQ(lines.size(), c.lines.size()) << c.lines[0];
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].find('\n'), std::string::npos);
      EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << lines[i];
    }
    EXPECT_EQ(ExitStatusFor(result), c.exitStatus) << c.lines[0];
  }
}

// A default ClientResult has no error, so it yields no lines and kExitOk. Each channel error gives
// one line. The kNoLibrary line names the channel that was set.
TEST(Cli, ChannelFailuresAreOneLine) {
  const ControlRequest plug{Command::kPlug};
  ClientResult result;
  result.channel = "Local\\spidemo.lyntosim";
  EXPECT_TRUE(FailureLines(plug, result).empty());
  EXPECT_EQ(ExitStatusFor(result), kExitOk);
  const struct {
    ClientError error;
    const char* part;
    int exitStatus;
  } cases[] = {
      {ClientError::kNoLibrary, "(channel Local\\spidemo.lyntosim not found)", kExitUnreachable},
      {ClientError::kNoHolderLeft, "has no holder left", kExitUnreachable},
      {ClientError::kSettingUp, "still setting up channel", kExitUnreachable},
      {ClientError::kBadChannel, "does not belong to LYNTOX.DLL", kExitUnreachable},
      {ClientError::kIncomplete, "is incomplete", kExitUnreachable},
      {ClientError::kBusy, "Another lyntosim kept the channel busy", kExitUnreachable},
      {ClientError::kQueueFull, "5 events are still pending in process 9, and this would add 1",
       kExitRefused},
  };
  for (const auto& c : cases) {
    result.error = c.error;
    // queueFull is filled on every pass (process 9, 5 pending, adding 1), but only the kQueueFull
    // case quotes it.
    result.queueFull = QueueRefusal{9, 5, 1};
    const std::vector<std::string> lines = FailureLines(plug, result);
    ASSERT_EQ(lines.size(), 1u) << c.part;
    EXPECT_NE(lines[0].find(c.part), std::string::npos) << lines[0];
    EXPECT_EQ(ExitStatusFor(result), c.exitStatus) << c.part;
  }
}

}  // namespace
}  // namespace lyntosim
