# After the end a seek plays the clip again from there; a play after that
# end plays it from the start; destroying the owner stops the player.
new video url=@CLIP@ -> 0
play video -> 0
expect-event video seek-complete within 3000
expect-end video within 10000
# "playback end" comes while the player is still closing; a seek or a play
# then would find it deinitializing and be refused.
wait 300
seek video 5 -> 0
expect-event video seek-complete within 5000
expect-position video >= 5 within 3000
expect-end video within 5000
wait 300
play video -> 0
expect-event video seek-complete within 5000
expect-position video < 4 within 2000
expect-position video >= 1 within 3000
destroy video -> 0
