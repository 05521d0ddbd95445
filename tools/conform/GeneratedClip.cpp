// SPDX-License-Identifier: MIT
#include "GeneratedClip.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Runs a gst-launch-1.0 command that writes a test clip into a fresh folder, and removes both
// again. Make looks for the tool, creates the folder and then builds the object straight away, so
// that a failed pipeline also has its folder cleared by the destructor.
const int FRAMES_PER_SECOND = 25;
// audiotestsrc's buffers hold 1024 samples at 44100 Hz.
const double AUDIO_BUFFERS_PER_SECOND = 44100.0 / 1024.0;

std::string Pipeline(int seconds, const std::string& path)
{
    char command[1024];
    // Both streams end by buffer count. For 20 seconds that is 500 pictures and 862 sound buffers
    // (861.3 plus 1, cut to a whole number), so the sound is not shorter than the picture.
    std::snprintf(command, sizeof(command),
        "gst-launch-1.0 -q videotestsrc num-buffers=%d "
        "! video/x-raw,width=320,height=240,framerate=%d/1 ! theoraenc ! oggmux name=mux "
        "! filesink location='%s' audiotestsrc num-buffers=%d ! audioconvert ! vorbisenc ! mux. "
        ">/dev/null 2>&1",
        seconds * FRAMES_PER_SECOND, FRAMES_PER_SECOND, path.c_str(),
        static_cast<int>(seconds * AUDIO_BUFFERS_PER_SECOND + 1.0));
    return command;
}

} // namespace

std::unique_ptr<GeneratedClip> GeneratedClip::Make(int seconds, std::string& error)
{
    if (std::system("command -v gst-launch-1.0 >/dev/null 2>&1") != 0) {
        error = "gst-launch-1.0 not found, so no clip to play";
        return nullptr;
    }
    // A writable array, because mkdtemp puts the folder's real name in place of the X characters.
    char folder[] = "/tmp/vornconform-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error = "cannot make a temporary folder for the clip";
        return nullptr;
    }
    std::unique_ptr<GeneratedClip> clip(new GeneratedClip(folder, std::string(folder) + "/clip.ogg"));
    if (std::system(Pipeline(seconds, clip->m_Path).c_str()) != 0 || access(clip->m_Path.c_str(), R_OK) != 0) {
        error = "gst-launch-1.0 could not make the clip (Theora, Vorbis and Ogg plug-ins needed)";
        return nullptr;
    }
    return clip;
}

GeneratedClip::GeneratedClip(const std::string& folder, const std::string& path)
    : m_Folder(folder)
    , m_Path(path)
{
}

GeneratedClip::~GeneratedClip()
{
    // The file goes first, as rmdir only removes an empty folder.
    unlink(m_Path.c_str());
    rmdir(m_Folder.c_str());
}
