# Pause holds the position, play goes on from there.
new video url=sim://clip?duration=10 -> 0
play video -> 0
expect-event video seek-complete within 3000
expect-position video >= 2 within 5000
pause video -> 0
expect-player state == paused within 3000
position video
wait 1000
expect-player position < 4
play video -> 0
expect-player state == playing within 3000
expect-position video >= 4 within 5000
# Pausing twice is no error; the second one changes nothing.
pause video -> 0
pause video -> 0
expect-player state == paused within 3000
play video -> 0
expect-end video within 30000
