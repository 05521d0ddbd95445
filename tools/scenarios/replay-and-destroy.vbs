# After the end a seek plays the clip again from there; destroying the
# element that owns the player stops it.
new video url=sim://clip?duration=4 -> 0
play video -> 0
expect-end video within 10000
# "playback end" comes while the player is still deinitializing, and a
# restart needs it stopped.
expect-player state == stopped within 1000
seek video 2 -> 0
expect-event video seek-complete within 5000
expect-player state == playing within 3000
expect-position video >= 2 within 3000
destroy video -> 0
expect-player state == stopped within 3000
