# After the end a seek plays the clip again from there; destroying the
# element that owns the player stops it.
new video url=sim://clip?duration=8 -> 0
play video -> 0
expect-end video within 10000
# "playback end" comes while the player is still deinitializing: the seek
# completes at once, and the clip starts again from there once the player
# has stopped; the play then finds it playing already.
seek video 2 -> 0
expect-event video seek-complete within 1000
play video -> 0
expect-player state == playing within 3000
expect-position video >= 2 within 3000
destroy video -> 0
expect-player state == stopped within 3000
