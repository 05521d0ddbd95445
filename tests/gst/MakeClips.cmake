# SPDX-License-Identifier: MIT
# Makes the test clips with gst-launch-1.0 in OUT, once per build tree:
#   cmake -DGST_LAUNCH=path -DOUT=dir -P MakeClips.cmake
# clip.webm   VP8/Vorbis, 320x180, 8 s, the SMPTE bars
# clip.ogg    Theora/Vorbis, 320x180, 8 s, a ball
# green.webm  VP8/Vorbis, 320x180, 20 s, bright green all over (the picture test)
# hd.webm     VP8/Vorbis, 1280x720, 10 s (the benchmark)
# clip.mp4    H.264 without sound, only where an H.264 encoder is installed
# estimated.mp3  MP3 with no header of its length, 2 s of silence then 3 s
#             of noise: GStreamer guesses its length from the bitrate read so
#             far, some 26 s at first, and corrects it as the noise comes
# truncated.webm  the first third of clip.webm; garbage.webm  text
# Every clip has a key frame each second, so seeks stay quick.
file(MAKE_DIRECTORY ${OUT})

function(make_clip name)
    if(EXISTS ${OUT}/${name})
        return()
    endif()
    separate_arguments(pipeline UNIX_COMMAND "${ARGN}")
    execute_process(COMMAND ${GST_LAUNCH} -q ${pipeline} RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        file(REMOVE ${OUT}/${name}.part)
        message(FATAL_ERROR "cannot make ${name}: ${errors}")
    endif()
    file(RENAME ${OUT}/${name}.part ${OUT}/${name})
endfunction()

# VIDEO FRAMES PATTERN SIZE, AUDIO SECONDS [WAVE]
function(video_source out frames pattern width height)
    set(${out} "videotestsrc num-buffers=${frames} ${pattern} ! video/x-raw,width=${width},height=${height},framerate=30/1" PARENT_SCOPE)
endfunction()
function(audio_source out seconds)
    set(wave sine)
    if(ARGC GREATER 2)
        set(wave ${ARGV2})
    endif()
    math(EXPR buffers "${seconds} * 44100 / 1024")
    set(${out} "audiotestsrc num-buffers=${buffers} samplesperbuffer=1024 wave=${wave} volume=0.2 ! audio/x-raw,rate=44100,channels=2" PARENT_SCOPE)
endfunction()

set(VP8 "vp8enc deadline=1 cpu-used=8 threads=2 keyframe-max-dist=30")
audio_source(audio8 8)
audio_source(audio10 10)
audio_source(audio20 20)

video_source(video "240" "pattern=smpte" 320 180)
make_clip(clip.webm "${video} ! ${VP8} ! queue ! webmmux name=mux ! filesink location=${OUT}/clip.webm.part ${audio8} ! vorbisenc ! queue ! mux.")
video_source(video "240" "pattern=ball" 320 180)
make_clip(clip.ogg "${video} ! theoraenc keyframe-force=30 ! queue ! oggmux name=mux ! filesink location=${OUT}/clip.ogg.part ${audio8} ! vorbisenc ! queue ! mux.")
video_source(video "600" "pattern=solid-color foreground-color=0xff00ff00" 320 180)
make_clip(green.webm "${video} ! ${VP8} ! queue ! webmmux name=mux ! filesink location=${OUT}/green.webm.part ${audio20} ! vorbisenc ! queue ! mux.")
video_source(video "300" "pattern=smpte" 1280 720)
make_clip(hd.webm "${video} ! ${VP8} ! queue ! webmmux name=mux ! filesink location=${OUT}/hd.webm.part ${audio10} ! vorbisenc ! queue ! mux.")

execute_process(COMMAND ${GST_INSPECT} --exists x264enc RESULT_VARIABLE no_h264)
if(no_h264 EQUAL 0)
    video_source(video "240" "pattern=smpte" 320 180)
    make_clip(clip.mp4 "${video} ! x264enc key-int-max=30 ! mp4mux ! filesink location=${OUT}/clip.mp4.part")
endif()

execute_process(COMMAND ${GST_INSPECT} --exists lamemp3enc RESULT_VARIABLE no_mp3)
if(no_mp3 EQUAL 0)
    audio_source(silence 2 silence)
    audio_source(noise 3 white-noise)
    make_clip(estimated.mp3 "concat name=both ! audioconvert ! lamemp3enc target=quality quality=0 ! filesink location=${OUT}/estimated.mp3.part ${silence} ! both. ${noise} ! both.")
endif()

if(NOT EXISTS ${OUT}/truncated.webm)
    file(SIZE ${OUT}/clip.webm size)
    math(EXPR third "${size} / 3")
    execute_process(COMMAND head -c ${third} ${OUT}/clip.webm OUTPUT_FILE ${OUT}/truncated.webm)
endif()
if(NOT EXISTS ${OUT}/garbage.webm)
    string(REPEAT "This is no media file at all, only words. " 200 words)
    file(WRITE ${OUT}/garbage.webm "${words}")
endif()
