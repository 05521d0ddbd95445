# Media that cannot play reach the browser only as "playback end", and the
# player's error vbhost through the plug-in's lines: a file that is not
# there, one that is not media, an unknown scheme; a clip cut short ends
# early at its cut.
new missing url=@MISSING@ -> 0
play missing -> 0
expect-error missing within 3000
expect-event missing playback-end within 3000
expect-no-event missing seek-complete for 200
destroy missing -> 0

new garbage url=@GARBAGE@ -> 0
play garbage -> 0
expect-error garbage within 3000
expect-event garbage playback-end within 3000
destroy garbage -> 0

new unknown url=@UNKNOWN@ -> 0
play unknown -> 0
expect-error unknown within 3000
expect-event unknown playback-end within 3000
destroy unknown -> 0

new truncated url=@TRUNCATED@ -> 0
play truncated -> 0
expect-event truncated seek-complete within 3000
expect-end truncated within 6000
destroy truncated -> 0
