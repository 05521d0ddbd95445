# Media that cannot play reach the browser as "playback end" or as a
# failed play, and the player's error reaches vbhost through the plug-in's
# lines: a file that is not there, one that is not media, an unknown
# scheme; a clip cut short ends early at its cut.
# A player that fails before the plug-in first reads its state (a file
# that is not there fails at once on a loaded machine) makes the play fail
# too, and then the browser gets no "playback end": the play of media that
# cannot play requires no result, and only its error is certain.
new missing url=@MISSING@ -> 0
play missing
expect-error missing within 3000
expect-no-event missing seek-complete for 200
destroy missing -> 0

new garbage url=@GARBAGE@ -> 0
play garbage
expect-error garbage within 3000
destroy garbage -> 0

new unknown url=@UNKNOWN@ -> 0
play unknown
expect-error unknown within 3000
destroy unknown -> 0

new truncated url=@TRUNCATED@ -> 0
play truncated -> 0
expect-event truncated seek-complete within 3000
expect-end truncated within 6000
destroy truncated -> 0
