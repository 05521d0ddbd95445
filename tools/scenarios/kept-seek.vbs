# Seeks the player cannot take at once: while paused, while it still
# starts, while it still seeks an earlier position. Each seek gets its
# "seek complete", the element reports the position asked for at once,
# and the player goes there when it plays again.
new video url=sim://clip?duration=60&startup=1500 -> 0
play video -> 0
seek video 20 -> 0
expect-event video seek-complete within 1000
expect-position video == 20
expect-event video video-resize within 5000
expect-player position >= 20 within 3000

pause video -> 0
expect-player state == paused within 3000
seek video 40 -> 0
expect-event video seek-complete within 1000
position video
position video
expect-position video == 40
play video -> 0
expect-player position >= 40 within 3000
expect-no-event video seek-complete for 500

seek video 10 -> 0
seek video 50 -> 0
expect-event video seek-complete within 3000
expect-event video seek-complete within 3000
expect-position video >= 50 within 3000
destroy video -> 0
