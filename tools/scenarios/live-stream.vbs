# A live stream cannot pause: the plug-in stops it instead, and play
# starts it again from its URL. The stop was the pause's own "external
# action", so the restart is no new start for the browser: no video
# resize, duration change or seek complete this time. Every pause works
# as the first one did, every play starts the stream again.
new news url=sim://news?live=1 -> 0
play news -> 0
expect-event news seek-complete within 3000
expect-player live == 1
expect-duration news == nan within 500
pause news -> 0
expect-player state == stopped within 3000
expect-no-event news playback-end for 300
play news -> 0
expect-player state == playing within 3000
expect-no-event news seek-complete for 300
pause news -> 0
expect-player state == stopped within 3000
play news -> 0
expect-player state == playing within 3000
pause news -> 0
expect-player state == stopped within 3000
play news -> 0
expect-player state == playing within 3000
expect-no-event news video-resize for 300
destroy news -> 0
expect-player state == stopped within 3000
