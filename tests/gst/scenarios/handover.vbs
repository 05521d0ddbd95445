# Two elements share the one player: the first plays, the second takes it
# over with its own rectangle, seeks, turns the volume down and plays to
# the end of its clip.
new first url=@CLIP@ -> 0
new second url=@OTHER@ -> 0
rect first 0 0 1280 720 -> 0
volume first 0.8 -> 0
play first -> 0
expect-event first video-resize within 3000
expect-event first duration-change within 3000
expect-event first seek-complete within 3000
expect-duration first == 8 within 1000
expect-position first >= 1 within 3000

rect second 100 50 640 360 -> 0
play second -> 0
expect-event second seek-complete within 3000
expect-no-event first playback-end for 500
expect-duration second == 8 within 1000
# The hand-over also passes on the second element's position, which the
# player applies once it plays: a seek meanwhile would be refused.
expect-position second >= 2 within 3000

seek second 5 -> 0
expect-event second seek-complete within 3000
expect-position second >= 5 within 1000
volume second 0.5 -> 0
expect-end second within 6000
destroy second -> 0
destroy first -> 0
