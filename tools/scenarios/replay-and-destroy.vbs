# After the end a seek plays the clip again from there; destroying the
# element that owns the player stops it.
new video url=sim://clip?duration=8 -> 0
play video -> 0
expect-end video within 10000
# "playback end" comes while the player is still deinitializing, mostly
# too soon for the restart that the seek asks for: the seek completes all
# the same, and the next play starts the clip from there. A player that
# got to "stopped" first restarts at the seek; the play then finds it
# playing already.
seek video 2 -> 0
expect-event video seek-complete within 1000
play video -> 0
expect-player state == playing within 3000
expect-position video >= 2 within 3000
destroy video -> 0
expect-player state == stopped within 3000
