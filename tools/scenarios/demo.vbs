# Two video elements share the box's one player: the first plays, the
# second takes the player over, seeks, turns the volume down and plays to
# the end of its clip.
#
#   vbhost run tools/scenarios/demo.vbs

new first url=sim://trailer?duration=30 -> 0
new second url=sim://feature?duration=20 -> 0
expect-event first video-resize within 0

# The first element's settings wait in its stub until it plays.
rect first 0 0 1280 720 -> 0
volume first 0.8 -> 0
play first -> 0
expect-event first video-resize within 3000
expect-event first duration-change within 3000
expect-event first seek-complete within 3000
expect-duration first == 30 within 1000
expect-player window == 0 0 1280 720
expect-player volume == 80
expect-position first >= 2 within 5000

# The second element takes the player over; the first one stops quietly.
# The second clip starts at its beginning, a new start for its element.
rect second 100 50 640 360 -> 0
play second -> 0
expect-event second video-resize within 3000
expect-event second duration-change within 3000
expect-event second seek-complete within 3000
expect-no-event first playback-end for 500
expect-player state == playing
expect-player window == 100 50 640 360
expect-duration second == 20 within 1000

# A seek and a volume change on the player's new owner; "seek complete"
# comes once the player plays on from there.
seek second 15 -> 0
expect-event second seek-complete within 3000
expect-player state == playing
expect-position second >= 15 within 1000
volume second 0.5 -> 0
expect-player volume == 50 within 1000

# To the end of the clip.
expect-end second within 30000
destroy second -> 0
destroy first -> 0
