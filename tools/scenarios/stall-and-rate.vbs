# A stall on the way and a doubled rate: the clip still plays to its end.
new video url=sim://clip?duration=12&stall=3&buffering=1000 -> 0
play video -> 0
expect-event video seek-complete within 3000
rate video 2 -> 0
expect-player speed == 512 within 1000
expect-player state == buffering within 5000
expect-player state == playing within 3000
expect-player position >= 3
expect-end video within 20000
