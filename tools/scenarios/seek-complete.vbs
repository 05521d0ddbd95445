# "seek complete" comes once the player has got to the position, also
# when the seek follows a resume whose report is still on its way.
new video url=sim://clip?duration=120&buffering=2000 -> 0
play video -> 0
expect-event video seek-complete within 5000
pause video -> 0
expect-player state == paused within 3000
play video -> 0
seek video 30 -> 0
expect-event video seek-complete within 5000
expect-player state == playing
expect-position video >= 30
pause video -> 0
expect-player state == paused within 3000
play video -> 0
seek video 60 -> 0
expect-event video seek-complete within 5000
expect-player state == playing
expect-position video >= 60
destroy video -> 0
