# Media that fail: the browser learns of each only as "playback end"; the
# player's reason is in the plug-in's [ERROR] line.
new broken url=sim://broken?fail=open -> 0
play broken -> 0
expect-error broken media-open-failed within 3000
expect-event broken playback-end within 3000
expect-player state == stopped within 1000
destroy broken -> 0

new garbled url=sim://garbled?fail=format -> 0
play garbled -> 0
expect-error garbled media-format-not-supported within 3000
expect-event garbled playback-end within 3000
expect-no-event garbled seek-complete for 200
destroy garbled -> 0

new flaky url=sim://flaky?duration=30&fail=read&failat=2 -> 0
play flaky -> 0
expect-event flaky seek-complete within 3000
expect-error flaky media-read-failed within 5000
expect-event flaky playback-end within 5000
destroy flaky -> 0
