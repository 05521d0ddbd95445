// SPDX-License-Identifier: MIT
// A clip made at run time with gst-launch-1.0 (test pictures and a tone,
// Theora and Vorbis in Ogg, from GStreamer's base plug-ins) in a
// temporary folder that goes away with the object. Nothing is downloaded
// and no media file is kept.
#ifndef TOOLS_CONFORM_GENERATEDCLIP_H
#define TOOLS_CONFORM_GENERATEDCLIP_H

#include <memory>
#include <string>

class GeneratedClip {
public:
    // Null when gst-launch-1.0 is missing or fails; `error` says which.
    static std::unique_ptr<GeneratedClip> Make(int seconds, std::string& error);

    GeneratedClip(const GeneratedClip&) = delete;
    GeneratedClip& operator=(const GeneratedClip&) = delete;
    ~GeneratedClip();

    std::string Url() const
    {
        return "file://" + m_Path;
    }

private:
    GeneratedClip(const std::string& folder, const std::string& path);

    std::string m_Folder;
    std::string m_Path;
};

#endif
