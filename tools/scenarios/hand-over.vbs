# The player handed from one element to the next: each new owner's media
# starts at its beginning and its element gets "video resize", "duration
# change" and "seek complete" once each, also when the previous owner was
# paused and played again just before, or only just started.
new first url=sim://first?duration=30 -> 0
new second url=sim://second?duration=30 -> 0
play first -> 0
expect-event first seek-complete within 3000
pause first -> 0
expect-player state == paused within 3000
play first -> 0
expect-player state == playing within 3000

# Its resume may still be queued when the second element takes over.
play second -> 0
expect-event second video-resize within 3000
expect-event second duration-change within 3000
expect-event second seek-complete within 3000
expect-player position < 5
expect-no-event second seek-complete for 1000
expect-no-event first playback-end for 200

# The first element takes the player back just as the second one plays.
expect-player state == playing within 3000
play first -> 0
expect-event first video-resize within 3000
expect-event first duration-change within 3000
expect-event first seek-complete within 3000
expect-no-event first seek-complete for 1000
destroy second -> 0
destroy first -> 0
