// receive and send: batch receive into a settings file, batch send from one.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/online_session.h"
#include "cli/settings_files.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"

#include "settings/batch_receive.h"
#include "settings/batch_send.h"
#include "catalog/failure_codes.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace tavimo::cli {

namespace {

// Options of `receive`, filled when the command line is parsed. `in` empty means the model starts
// from its default values. `onHead` and `onMemory` are limited by IsMember checks to the names
// receivePolicy knows. `partial` lets runReceive write an incomplete result.
struct ReceiveArgs {
    std::string out;
    std::string in;
    std::vector<int> ids;
    std::string onHead = "skip";
    std::string onMemory = "skip";
    bool partial = false;
};

// Options of `send`. `ids` and `sendInterval` go to the OnlineSession; `file` is the required
// positional settings file.
struct SendArgs {
    std::string file;
    std::vector<int> ids;
    int sendInterval = settings::kDefaultSendIntervalMs;
};

// Turns the two mismatch options into answers for the operator's questions. The head-mismatch
// question gets Yes only for "init" and No otherwise. The memory-mismatch question gets Yes, No or
// Cancel for tavimo, controller or skip. Any other question gets std::nullopt, so this policy does
// not answer it.
TerminalOperator::AnswerPolicy receivePolicy(const ReceiveArgs& a)
{
    using shell::Answer;
    const Answer head = a.onHead == "init" ? Answer::Yes : Answer::No;
    const std::map<std::string, Answer> memoryAnswers{
        {"tavimo", Answer::Yes}, {"controller", Answer::No}, {"skip", Answer::Cancel}};
    // at() throws std::out_of_range for a name outside the map. The IsMember check on
    // --on-memory-mismatch keeps onMemory to these three names.
    const Answer memory = memoryAnswers.at(a.onMemory);
    // The answers are captured by value, so the policy does not depend on `a` once it is built.
    return [head, memory](const std::string& q) -> std::optional<Answer> {
        if (questionIs(q, shell::Msg::AskInitializeOnHeadMismatch)) return head;
        if (questionIs(q, shell::Msg::AskMemoryMismatch)) return memory;
        return std::nullopt;
    };
}

// The requested controllers (every connected one without --ids) that were
// not received: missing from the line, failed or skipped.
std::vector<int> notReceived(const settings::BatchResult& result, const std::vector<int>& missing)
{
    // Starts from the IDs the session reported missing and appends each ID whose outcome is
    // neither not-attempted nor ok, which means failed or skipped.
    std::vector<int> ids = missing;
    for (int id = 0; id < link::kMaxControllers; ++id) {
        const int o = result.outcome(id);
        if (o != shell::kOutcomeNotAttempted && o != shell::kOutcomeOk) ids.push_back(id);
    }
    // Missing IDs come first, so the list needs sorting. For example, missing {5} and a failed ID
    // 2 give {5, 2}, and {2, 5} after the sort.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string idList(const std::vector<int>& ids)
{
    std::string text;
    // Joins the IDs with ", " and an "ID" prefix, so {2, 5} gives "ID2, ID5"; an empty list gives
    // an empty string.
    for (int id : ids) text += (text.empty() ? "ID" : ", ID") + std::to_string(id);
    return text;
}

// The output is written only when every requested controller was received,
// or with --partial when the line did not fail fatally: a failed receive
// never replaces the file (or its backup) with values the controllers do not hold.
int runReceive(CliContext& ctx, const ReceiveArgs& a)
{
    useCliLanguage();
    TerminalOperator op;
    op.setPolicy(receivePolicy(a));
    settings::SettingsModel model;
    // A --in file that cannot be loaded ends the command before the line is opened.
    if (!a.in.empty() && !loadModel(a.in, model, op)) return kExitFailed;

    // This copy is taken before the receive so that controllers not received, and the calculation
    // table after a failed receive, can be put back.
    const settings::SettingsModel before = model;
    settings::BatchResult result;
    std::vector<int> missing;
    {
        // The session object is destroyed at the closing brace, before the outcomes are reported
        // or any file is written.
        OnlineSession session(ctx, op, {a.ids});
        if (!session.goOnline()) return kExitFailed;
        missing = session.reportMissing();
        auto opCtx = session.context();
        result = settings::batchReceive(opCtx, model);
    }
    reportOutcomes(ctx.output(), result, "received");
    // 500, 501, 300 and a fatal port status end the program: nothing that
    // was received is trusted.
    if (op.terminated()) {
        std::cerr << "tavimo-cli: nothing written to " << a.out << "\n";
        return kExitFailed;
    }
    const std::vector<int> absent = notReceived(result, missing);
    // Complete needs both conditions. If no ID is absent but the result code is not ok, the
    // message below says "the receive failed" instead of naming IDs.
    const bool complete = absent.empty() && result.code == shell::kCodeOk;
    // Without --partial, any gap refuses the write, so an existing --out file stays untouched.
    if (!complete && !a.partial) {
        std::cerr << "tavimo-cli: nothing written to " << a.out << ": "
                  << (absent.empty() ? std::string("the receive failed") : idList(absent) + " not received")
                  << " (--partial writes what arrived)\n";
        return kExitFailed;
    }
    // A controller that failed half-way keeps none of what was read before
    // its failure; a failed calculation read-back keeps the table as it was.
    for (int id : absent) model.controllers[static_cast<std::size_t>(id)] = before.controllers[static_cast<std::size_t>(id)];
    if (result.code != shell::kCodeOk) model.calculations = before.calculations;
    // The file is saved only after the absent controllers and, if needed, the calculation table
    // were restored from `before`.
    if (!saveModel(a.out, model, op)) return kExitFailed;
    if (!absent.empty())
        std::cerr << "tavimo-cli: " << a.out << " written without " << idList(absent) << ": "
                  << (a.in.empty() ? "initial settings" : "the values of " + a.in) << " kept for "
                  << (absent.size() == 1 ? "it" : "them") << "\n";
    // A --partial write that was incomplete still exits with kExitFailed, so a script sees the gap
    // even though the file was written.
    return complete ? kExitOk : kExitFailed;
}

// Loads the file first, so an unreadable file never opens the line. Unlike receive, no answer
// policy is set on the operator.
int runSend(CliContext& ctx, const SendArgs& a)
{
    useCliLanguage();
    TerminalOperator op;
    settings::SettingsModel model;
    if (!loadModel(a.file, model, op)) return kExitFailed;

    settings::BatchResult result;
    std::vector<int> missing;
    {
        OnlineSession session(ctx, op, {a.ids, a.sendInterval});
        if (!session.goOnline()) return kExitFailed;
        missing = session.reportMissing();
        auto opCtx = session.context();
        result = settings::batchSend(opCtx, model);
    }
    reportOutcomes(ctx.output(), result, "sent");
    // The predicate counts any outcome but ok, skipped included, as a failure.
    return batchExitStatus(result, op, [](int o) { return o != shell::kOutcomeOk; }, missing);
}

} // namespace

// The parsed values live in shared_ptrs captured by the callbacks, so they outlive this function.
// A callback only stores the action in ctx.action; the command runs later, when the caller invokes
// it, and `ctx` must still exist then.
void addBatchCommands(CLI::App& app, CliContext& ctx)
{
    auto r = std::make_shared<ReceiveArgs>();
    auto* receive = app.add_subcommand("receive", "Batch receive the checked controllers into a settings file");
    receive->add_option("--out", r->out, "Settings file (.TSD) to write")->required();
    receive->add_option("--in", r->in, "Settings file to start from (default: initial settings)");
    addIdsOption(*receive, r->ids);
    receive->add_option("--on-head-mismatch", r->onHead, "Another head type in the controller: init or skip")
        ->check(CLI::IsMember({"init", "skip"}));
    receive
        ->add_option("--on-memory-mismatch", r->onMemory,
                     "Another memory in use: tavimo (switch the controller), controller (take its memory) or skip")
        ->check(CLI::IsMember({"tavimo", "controller", "skip"}));
    receive->add_flag("--partial", r->partial,
                      "Write the file even when some controllers were not received (they keep the --in file's "
                      "or the initial values); never after a line failure");
    addJsonFlag(*receive, ctx);
    receive->callback([&ctx, r] { ctx.action = [&ctx, r] { return runReceive(ctx, *r); }; });

    auto s = std::make_shared<SendArgs>();
    auto* send = app.add_subcommand("send", "Batch send a settings file to the checked controllers");
    send->add_option("file", s->file, "Settings file (.TSD)")->required();
    addIdsOption(*send, s->ids);
    send->add_option("--send-interval", s->sendInterval, "Pause after each write in ms (SEND_INTERVAL, 0 to 10000)");
    addJsonFlag(*send, ctx);
    send->callback([&ctx, s] { ctx.action = [&ctx, s] { return runSend(ctx, *s); }; });
}

} // namespace tavimo::cli
