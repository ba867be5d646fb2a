// crm_velmora as the tests run it: the real start-up, windows and update channel, with the test
// embedding in place of Qt. Driven by the environment:
//   CRM_TEST_MODE    "no-controller", "no-view", "close" (closes after the first frame) or "call"
//                    (after the first frame calls "openInstaller" with CRM_TEST_CALL_PATH and
//                    closes unless the call ends the program itself)
//   CRM_TEST_REPORT  file that receives what happened, one "key=value" line each, UTF-8
#include "host_main.h"
#include "test_embedding.h"
#include "update_call.h"

#include <cstdio>
#include <string>

namespace {

std::wstring environment(const wchar_t *name)
{
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

std::string utf8(const std::wstring &text)
{
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::string describe(const platform::MethodReply &reply)
{
    switch (reply.kind) {
    case platform::MethodReply::Kind::Success:
        return reply.value.isNull() ? "success" : "success with a value";
    case platform::MethodReply::Kind::Error:
        return "error " + reply.errorCode + " " + reply.errorMessage.value_or("(none)");
    case platform::MethodReply::Kind::NotImplemented:
        break;
    }
    return "not implemented";
}

} // namespace

int main()
{
    const std::wstring mode = environment(L"CRM_TEST_MODE");
    FILE *report = _wfopen(environment(L"CRM_TEST_REPORT").c_str(), L"wb");
    auto write = [report](const std::string &line) {
        if (report) {
            std::fprintf(report, "%s\n", line.c_str());
            std::fflush(report);
        }
    };

    testing::TestEmbedding embedding;
    if (mode == L"no-controller")
        embedding.failure = testing::TestEmbedding::Failure::NoController;
    else if (mode == L"no-view")
        embedding.failure = testing::TestEmbedding::Failure::NoView;

    embedding.afterFirstFrame = [&](testing::TestViewController &controller) {
        const testing::Observations &seen = embedding.observations;
        write("visible-before-frame=" + std::to_string(seen.windowVisibleBeforeFrame));
        write("visible-after-frame=" + std::to_string(seen.windowVisibleAfterFrame));
        write("data-folder=" + utf8(seen.dataFolder));
        for (const std::string &argument : seen.arguments)
            write("argument=" + argument);
        HWND window = GetAncestor(controller.view(), GA_ROOT);
        if (mode == L"call") {
            const std::wstring path = environment(L"CRM_TEST_CALL_PATH");
            platform::EncodableMap arguments{{std::string("path"), utf8(path)}};
            const platform::MethodReply reply = controller.testMessenger().call(
                std::string(host::updateChannelName), {"openInstaller", platform::EncodableValue(arguments)});
            write("reply=" + describe(reply));
            if (reply.kind == platform::MethodReply::Kind::Success &&
                host::updateFileExtension(std::u16string(path.begin(), path.end())) == u".zip")
                return; // the channel closes the window itself
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    };

    const int code = host::win32::runHost(embedding);
    write("exit=" + std::to_string(code));
    if (report)
        std::fclose(report);
    return code;
}
