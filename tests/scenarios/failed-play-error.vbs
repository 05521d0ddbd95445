# A play that fails because the player failed at once: its error and its
# end are the element's, though it never became the player's owner, and
# the element that played before keeps none of them.
new first url=file:///media/first.mp4 -> 0
play first
expect-error first within 3000
new second url=file:///media/second-fails-at-once.mp4 -> 0
play second -> -1
expect-error second media-open-failed within 3000
expect-event second playback-end within 3000
destroy second -> 0
destroy first -> 0
