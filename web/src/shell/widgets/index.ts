export { Modal, type ModalProps } from "./Modal";
export { Field, registerFieldHelp } from "./Field";
export { NumberInput, OptNumberInput, westernDigits } from "./NumberInput";
export { DropMenu, TwoStepDelete } from "./controls";
export { SampleBadge, SourceBadge, StaleBadge, ageInDays } from "./badges";
