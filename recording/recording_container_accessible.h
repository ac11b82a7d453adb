#pragma once

// Makes the recording container known to screen readers as a button whose
// press action activates the recording, as a double-click does. Installing
// it more than once changes nothing.
void installRecordingContainerAccessibility();
