# An expected error of another kind than the one that came, and one that
# never came: both fail and say what was seen.
new a url=sim://a?fail=open -> 0
play a -> 0
expect-error a media-read-failed within 200
new b url=sim://b?duration=5 -> 0
play b -> 0
expect-error b within 100
