# The browser's last request wins: what the player cannot take at once,
# because it still starts, seeks or closes the media, is kept, answered
# with success and taken as soon as the player can.

# A pause and a play while the clip still starts: it plays.
new slow url=sim://clip?duration=60&startup=1500 -> 0
play slow -> 0
pause slow -> 0
play slow -> 0
expect-event slow seek-complete within 3000
expect-player state == playing within 1000
expect-no-event slow playback-end for 500
expect-player state == playing
destroy slow -> 0

# A pause while the player still seeks: the seek completes once it has
# paused there.
new seeker url=sim://clip?duration=60&seek=1500 -> 0
play seeker -> 0
expect-event seeker seek-complete within 3000
seek seeker 30 -> 0
pause seeker -> 0
expect-event seeker seek-complete within 3000
expect-player state == paused within 1000
expect-player position >= 30
destroy seeker -> 0

# A live stream paused and played again at once plays again, and one
# paused again while it starts ends stopped.
new news url=sim://news?live=1&startup=1000 -> 0
play news -> 0
expect-event news seek-complete within 3000
pause news -> 0
play news -> 0
expect-player state == playing within 3000
pause news -> 0
expect-player state == stopped within 3000
play news -> 0
pause news -> 0
expect-player state == stopped within 3000
expect-no-event news playback-end for 2000
expect-player state == stopped
destroy news -> 0

# A looping clip: the seek after the end starts it again there, with no
# play; a play right after the end starts it again too.
new loop url=sim://clip?duration=4 -> 0
play loop -> 0
expect-end loop within 8000
seek loop 1 -> 0
expect-event loop seek-complete within 1000
expect-player state == playing within 3000
expect-position loop >= 1 within 3000
expect-end loop within 8000
play loop -> 0
expect-player state == playing within 3000
destroy loop -> 0
expect-player state == stopped within 3000
