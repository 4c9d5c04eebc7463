// libFuzzer entry point: any bytes through the parser. Besides not crashing, the result must keep
// the promises a runner relies on; a broken promise traps so the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <scenario/Command.h>
#include <scenario/Parser.h>

namespace {

void require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    scenario::ParseResult r = scenario::parseScenario(text, "fuzz.scenario");

    require(r.ok() == r.scenario.has_value());
    require(r.errors.size() <= scenario::kMaxErrors + 1);
    int previous = 0;
    for (const auto& e : r.errors) {
        require(e.line >= 1 && e.line >= previous && !e.message.empty());
        previous = e.line;
    }
    if (!r.scenario)
        return 0;
    double time = 0;
    for (const auto& step : r.scenario->steps) {
        const scenario::Command* command = scenario::findCommand(step.command);
        require(command && (command->phases & scenario::InSteps));
        require(step.args.size() == command->params.size());
        require(step.time >= time && step.time <= scenario::kMaxTime && step.line > r.scenario->bootLine);
        time = step.time;
        // Every value literal reads back as itself.
        for (size_t i = 0; i < step.args.size(); ++i) {
            if (command->params[i].kind != scenario::ParamKind::Value)
                continue;
            auto again = scenario::parseScenario("boot\npref k " + step.args[i].toString() + "\n", "again");
            require(again.ok() && again.scenario->steps[0].args[1] == step.args[i]);
        }
    }
    return 0;
}
