// Unit tests run a screen's modules on their own; in the page they run only once the workspace's English is
// in, so the tests have every table too. (What the start alone holds is checked in i18n/startTexts.test.ts.)
import "../workspaceTexts";
