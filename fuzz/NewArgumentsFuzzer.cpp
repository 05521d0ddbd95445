// SPDX-License-Identifier: MIT
// g_new with whatever arguments an element might have. The input is split
// at its NUL bytes into names and values, taken in pairs; a piece that is
// the single byte 0xFF stands for a null pointer. The element must be
// made, hear exactly one "video resize" while being made, play the value
// of the last argument whose name begins with "url" (an empty URL when
// there is none, or when that value is null), and go again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EventAudit.h"
#include "FakePlayer.h"
#include "FuzzEnvironment.h"
#include "ovb_backend.h"

namespace {

const char NULL_PIECE = '\xFF';

struct Arguments {
    std::vector<std::unique_ptr<std::string>> m_Storage;
    std::vector<char*> m_Names;
    std::vector<char*> m_Values;
};

char* Piece(Arguments& arguments, const std::string& text)
{
    if (text.size() == 1 && text[0] == NULL_PIECE) {
        return nullptr;
    }
    arguments.m_Storage.emplace_back(new std::string(text));
    return &(*arguments.m_Storage.back())[0];
}

Arguments Parse(const uint8_t* data, size_t size)
{
    const std::vector<std::string> pieces = FuzzEnvironment::Pieces(data, size);
    Arguments arguments;
    for (size_t index = 0; index + 1 < pieces.size(); index += 2) {
        arguments.m_Names.push_back(Piece(arguments, pieces[index]));
        arguments.m_Values.push_back(Piece(arguments, pieces[index + 1]));
    }
    return arguments;
}

std::string ExpectedUrl(const Arguments& arguments)
{
    std::string url;
    for (size_t index = 0; index < arguments.m_Names.size(); ++index) {
        const char* name = arguments.m_Names[index];
        if (name != nullptr && std::string(name).compare(0, 3, "url") == 0) {
            url = arguments.m_Values[index] != nullptr ? arguments.m_Values[index] : "";
        }
    }
    return url;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::StartInput();
    VideoBackendFuncs& table = FuzzEnvironment::Backend();
    Arguments arguments = Parse(data, size);
    EventAudit audit;
    OVB_t element = { nullptr };

    audit.Creating(&element, 1);
    const int made = table.new_instance(&element, static_cast<int>(arguments.m_Names.size()), arguments.m_Names.data(),
        arguments.m_Values.data(), 0);
    audit.Created(&element, made == 0);
    FuzzEnvironment::Expect(made == 0 && element.plugin_instance != nullptr, "g_new refused the element");

    audit.Playing(&element);
    FuzzEnvironment::Expect(table.play(&element) == 0, "g_play failed");
    audit.Played(&element, true);
    const std::vector<std::string> plays = FakePlayer::Get().CallsTo("vornstbapi_play");
    const std::string expected = "vornstbapi_play(\"" + ExpectedUrl(arguments) + "\")";
    FuzzEnvironment::Expect(plays.size() == 1 && plays[0] == expected,
        "played " + (plays.empty() ? std::string("nothing") : plays[0]) + " instead of " + expected);

    audit.Destroying(&element);
    FuzzEnvironment::Expect(table.destroy(&element) == 0 && element.plugin_instance == nullptr, "g_destroy failed");
    audit.Destroyed(&element);
    const std::vector<std::string> violations = audit.Violations();
    FuzzEnvironment::Expect(violations.empty(), violations.empty() ? "" : violations[0]);
    return 0;
}
