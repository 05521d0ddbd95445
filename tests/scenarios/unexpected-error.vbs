# Two playbacks fail; no line expects either error. The first fails the
# element's next action, the second the end of the script.
new a url=sim://a?fail=open -> 0
play a -> 0
expect-event a playback-end within 3000
pause a
new b url=sim://b?fail=format -> 0
play b -> 0
expect-event b playback-end within 3000
